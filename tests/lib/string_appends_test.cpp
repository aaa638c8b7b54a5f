// The library string's appends and replace: a count-limited append takes exactly the count and
// ends the text, and a text that is the string itself or lies inside it is appended as it was
// before the call, whether or not the storage has to move.
//
// The strings here use an allocator that fills storage when it hands it out and again when it
// takes it back, so a missing terminator or a read of storage already given back shows in the
// contents on every run, without a sanitizer.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>
#include <functional>
#include <string>

using namespace irr;

namespace
{

const c8 Fresh = '?';
const c8 Freed = '#';

class ScribblingAllocator : public core::irrAllocator<c8>
{
protected:
	// The block's size sits in a header in front of it, so that the block can be filled when it
	// is freed; the header is large enough to hold what the heap writes into a freed block.
	static const size_t Header = 64;

	void* internal_new(size_t cnt) override
	{
		c8* block = static_cast<c8*>(operator new(Header + cnt));
		std::memcpy(block, &cnt, sizeof(cnt));
		std::memset(block + Header, Fresh, cnt);
		return block + Header;
	}

	void internal_delete(void* ptr) override
	{
		if (!ptr)
			return;
		c8* block = static_cast<c8*>(ptr) - Header;
		size_t cnt;
		std::memcpy(&cnt, block, sizeof(cnt));
		std::memset(ptr, Freed, cnt);
		operator delete(block);
	}
};

typedef core::string<c8, ScribblingAllocator> Text;

// The characters the string says it holds, and whether the terminator follows them.
std::string contents(const Text& text)
{
	return std::string(text.c_str(), text.size());
}

void expectText(const Text& text, const std::string& expected, const std::string& what)
{
	EXPECT_EQ(expected, contents(text)) << what;
	EXPECT_EQ(0, text.c_str()[text.size()]) << what << ": the text is not terminated";
}

// A string of the given text whose storage has room for exactly that text, so that any append
// moves it.
Text tight(const char* text)
{
	Text t(text);
	EXPECT_EQ(std::strlen(text), t.size());
	return t;
}

// A string of the given text with room for far more, so that appends do not move it.
Text roomy(const char* text)
{
	Text t;
	t.reserve(256);
	t = text;
	return t;
}

} // namespace

TEST(LibraryStringAppend, APointerWithACountTakesAtMostTheCountAndEndsTheText)
{
	struct Case
	{
		const char* start;
		const char* appended;
		u32 count;
		const char* expected;
	};
	const Case cases[] = {
		{"ab", "cdef", 2, "abcd"},
		{"ab", "cdef", 1, "abc"},
		{"ab", "cdef", 0, "ab"},
		{"ab", "cdef", 4, "abcdef"},
		{"ab", "cdef", 9, "abcdef"},
		{"", "cdef", 3, "cde"},
		{"ab", "", 3, "ab"},
	};
	for (const Case& c : cases)
	{
		const std::string what = std::string(c.start) + " + " + c.appended + " up to " + std::to_string(c.count);
		Text moved = tight(c.start);
		moved.append(c.appended, c.count);
		expectText(moved, c.expected, what + " (storage moved)");
		Text kept = roomy(c.start);
		kept.append(c.appended, c.count);
		expectText(kept, c.expected, what + " (storage kept)");
		// the next append starts where the text ends
		kept.append("!");
		expectText(kept, std::string(c.expected) + "!", what + " then !");
	}
}

TEST(LibraryStringAppend, TheStringItselfOrTextInsideItIsAppendedAsItWas)
{
	struct Case
	{
		const char* what;
		std::function<void(Text&)> append;
		const char* expected; // for a string "abcdef"
	};
	const Case cases[] = {
		{"append(itself)", [](Text& s) { s.append(s); }, "abcdefabcdef"},
		{"+= itself", [](Text& s) { s += s; }, "abcdefabcdef"},
		{"append(itself, 4)", [](Text& s) { s.append(s, 4); }, "abcdefabcd"},
		{"append(itself, 10)", [](Text& s) { s.append(s, 10); }, "abcdefabcdef"},
		{"append(its c_str())", [](Text& s) { s.append(s.c_str()); }, "abcdefabcdef"},
		{"+= its c_str() + 2", [](Text& s) { s += s.c_str() + 2; }, "abcdefcdef"},
		{"append(its c_str() + 1, 3)", [](Text& s) { s.append(s.c_str() + 1, 3); }, "abcdefbcd"},
		{"append(its last character)", [](Text& s) { s.append(s.c_str() + 5); }, "abcdeff"},
		{"+= its own character", [](Text& s) { s += s[0]; }, "abcdefa"},
	};
	for (const Case& c : cases)
	{
		Text moved = tight("abcdef");
		c.append(moved);
		expectText(moved, c.expected, std::string(c.what) + " (storage moved)");
		Text kept = roomy("abcdef");
		c.append(kept);
		expectText(kept, c.expected, std::string(c.what) + " (storage kept)");
	}
	// an append that moves the storage more than once in a row
	Text doubled = tight("ab");
	for (int i = 0; i < 6; ++i)
		doubled.append(doubled.c_str());
	std::string expected;
	for (int i = 0; i < 64; ++i)
		expected += "ab";
	expectText(doubled, expected, "ab doubled six times");
}

TEST(LibraryStringReplace, TheStringItselfAsPatternOrReplacementIsTakenAsItWas)
{
	struct Case
	{
		const char* what;
		const char* start;
		bool itselfIsPattern;
		const char* other;
		const char* expected;
	};
	const Case cases[] = {
		{"each a by the whole", "a-a", false, "a", "a-a-a-a"},
		{"each b by the whole", "ab", false, "b", "aab"},
		{"each x by the whole (no match)", "ab", false, "x", "ab"},
		{"the whole by a longer text", "ab", true, "abc", "abc"},
		{"the whole by a shorter text", "abc", true, "z", "z"},
		{"the whole by a text as long", "abc", true, "xyz", "xyz"},
	};
	for (const Case& c : cases)
	{
		for (bool room : {false, true})
		{
			const std::string what = std::string(c.what) + (room ? " (storage kept)" : " (storage moved)");
			Text s = room ? roomy(c.start) : tight(c.start);
			const Text other(c.other);
			if (c.itselfIsPattern)
				s.replace(s, other);
			else
				s.replace(other, s);
			expectText(s, c.expected, what);
		}
	}
}
