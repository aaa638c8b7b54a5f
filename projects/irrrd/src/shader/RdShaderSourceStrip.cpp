/*
 * Rewrites HLSL effect source into text glslang can parse by blanking technique blocks,
 * sampler_state initialisers and global texture declarations in a private copy. run scans the copy
 * once, keeping a brace depth and a start-of-line flag. Comments, strings and preprocessor lines
 * are stepped over untouched, and each keyword found hands its position to a blank helper that
 * finds where the construct ends and returns where scanning resumes. Blanking writes spaces but
 * keeps line breaks, so line numbering stays the same.
 */
#include "RdShaderSourceStrip.h"

#include <cctype>

namespace irr
{
namespace video
{
namespace
{

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Case-insensitive whole-word match: both strings must end together, so "Technique" matches
// "technique" but "techniques" does not.
bool equalsNoCase(const std::string& a, const char* b)
{
	size_t i = 0;
	for (; i < a.size() && b[i]; ++i)
		if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
			return false;
	return i == a.size() && !b[i];
}

class CEffectStripper
{
public:
	explicit CEffectStripper(const std::string& source) : Text(source) {}

	std::string run()
	{
		// Only braces this loop actually steps over change the depth; blanked blocks are jumped
		// over whole.
		int depth = 0;
		bool lineStart = true;
		size_t i = 0;
		while (i < Text.size())
		{
			const char c = Text[i];
			if (c == '\n')
			{
				lineStart = true;
				++i;
				continue;
			}
			if (std::isspace(static_cast<unsigned char>(c)))
			{
				++i;
				continue;
			}
			// A '#' counts as a directive only when nothing but whitespace comes before it on its
			// line.
			if (lineStart && c == '#')
			{
				i = skipPreprocessorLine(i);
				continue;
			}
			lineStart = false;
			const size_t skipped = skipCommentOrString(i);
			if (skipped != i)
			{
				i = skipped;
				continue;
			}
			if (c == '{')
				++depth;
			else if (c == '}' && depth > 0)
				--depth;
			if (!isIdentStart(c))
			{
				++i;
				continue;
			}
			size_t end = i;
			while (end < Text.size() && isIdentChar(Text[end]))
				++end;
			const std::string word = Text.substr(i, end - i);
			// technique and texture are stripped only at file scope, and texture only when an
			// identifier follows it; sampler_state is stripped at any depth.
			if (depth == 0 && (equalsNoCase(word, "technique") || equalsNoCase(word, "technique10") ||
				equalsNoCase(word, "technique11")))
				end = blankBlock(i, end);
			else if (equalsNoCase(word, "sampler_state"))
				end = blankSamplerState(i, end);
			else if (depth == 0 && equalsNoCase(word, "texture") && nextIsIdentifier(end))
				end = blankDeclaration(i, end);
			i = end;
		}
		return Text;
	}

private:
	std::string Text;

	// Line breaks survive so the compiler's line numbers keep matching; everything else in the
	// range becomes a space.
	void blank(size_t from, size_t to)
	{
		for (size_t k = from; k < to && k < Text.size(); ++k)
			if (Text[k] != '\n' && Text[k] != '\r')
				Text[k] = ' ';
	}

	size_t skipPreprocessorLine(size_t i) const
	{
		while (i < Text.size() && Text[i] != '\n')
		{
			// A backslash right before the newline steps over that newline too, so the directive
			// runs on into the next line.
			if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == '\n')
				++i; // continued line
			++i;
		}
		return i;
	}

	//! The position after a comment or string literal at i, or i itself.
	size_t skipCommentOrString(size_t i) const
	{
		if (Text.compare(i, 2, "//") == 0)
		{
			while (i < Text.size() && Text[i] != '\n')
				++i;
			return i;
		}
		if (Text.compare(i, 2, "/*") == 0)
		{
			const size_t close = Text.find("*/", i + 2);
			return close == std::string::npos ? Text.size() : close + 2;
		}
		if (Text[i] == '"' || Text[i] == '\'')
		{
			const char quote = Text[i++];
			while (i < Text.size() && Text[i] != quote && Text[i] != '\n')
				i += (Text[i] == '\\') ? 2 : 1;
			return i < Text.size() ? i + 1 : Text.size();
		}
		return i;
	}

	size_t skipSpaceAndComments(size_t i) const
	{
		for (;;)
		{
			while (i < Text.size() && std::isspace(static_cast<unsigned char>(Text[i])))
				++i;
			// Quotes are excluded, so only comments are passed over; a string here is real content
			// to stop at.
			if (i < Text.size() && Text[i] != '"' && Text[i] != '\'')
			{
				const size_t after = skipCommentOrString(i);
				if (after != i)
				{
					i = after;
					continue;
				}
			}
			return i;
		}
	}

	bool nextIsIdentifier(size_t i) const
	{
		i = skipSpaceAndComments(i);
		return i < Text.size() && isIdentStart(Text[i]);
	}

	//! The position after the brace that closes the block opened by the first '{' at or after i
	//! (the end of the text when it is never closed).
	size_t findBlockEnd(size_t i) const
	{
		int depth = 0;
		while (i < Text.size())
		{
			const size_t skipped = skipCommentOrString(i);
			if (skipped != i)
			{
				i = skipped;
				continue;
			}
			if (Text[i] == '{')
				++depth;
			else if (Text[i] == '}' && --depth == 0)
				return i + 1;
			else if (depth == 0 && Text[i] == '<')
			{
				// Annotations at depth 0 are skipped as a unit, so the ';' in `technique T <
				// string s = "x"; > { ... }` does not end the block before its body.
				i = skipAnnotations(i);
				continue;
			}
			else if (Text[i] == ';' && depth == 0)
				return i + 1; // a declaration without a body
			++i;
		}
		return Text.size();
	}

	//! The position after the annotation block `< ... >` that starts at i.
	size_t skipAnnotations(size_t i) const
	{
		int angle = 0;
		while (i < Text.size())
		{
			const size_t skipped = skipCommentOrString(i);
			if (skipped != i)
			{
				i = skipped;
				continue;
			}
			if (Text[i] == '<')
				++angle;
			else if (Text[i] == '>' && --angle == 0)
				return i + 1;
			++i;
		}
		return Text.size();
	}

	size_t blankBlock(size_t start, size_t wordEnd)
	{
		const size_t end = findBlockEnd(wordEnd);
		blank(start, end);
		return end;
	}

	//! `= sampler_state { ... }`: the initialiser goes, the declaration before it stays.
	size_t blankSamplerState(size_t start, size_t wordEnd)
	{
		size_t from = start;
		size_t k = start;
		// For `sampler2D s = sampler_state { Texture = <t>; };` the walk back over whitespace
		// finds the '=', so the blanked range runs from '=' to after '}', leaving `sampler2D s`
		// and its ';'.
		while (k > 0 && std::isspace(static_cast<unsigned char>(Text[k - 1])))
			--k;
		if (k > 0 && Text[k - 1] == '=')
			from = k - 1;
		size_t end = wordEnd;
		const size_t open = skipSpaceAndComments(wordEnd);
		if (open < Text.size() && Text[open] == '{')
			end = findBlockEnd(open);
		blank(from, end);
		return end;
	}

	//! A whole `texture T : register(t0) < annotations > = ...;` declaration.
	size_t blankDeclaration(size_t start, size_t wordEnd)
	{
		size_t i = wordEnd;
		// Angle depth keeps a ';' inside annotations from ending the declaration early.
		int angle = 0;
		while (i < Text.size())
		{
			const size_t skipped = skipCommentOrString(i);
			if (skipped != i)
			{
				i = skipped;
				continue;
			}
			const char c = Text[i];
			if (c == '<')
				++angle;
			else if (c == '>' && angle > 0)
				--angle;
			else if (c == '{' || c == '}')
				break; // not a declaration after all: leave the rest to the compiler
			else if (c == ';' && angle == 0)
			{
				++i;
				break;
			}
			++i;
		}
		blank(start, i);
		return i;
	}
};

} // namespace

std::string rdStripEffectSyntax(const std::string& source)
{
	return CEffectStripper(source).run();
}

} // namespace video
} // namespace irr
