// A bounds-checked XML reader behind the engine library's reader interface. It gives the node
// sequence the library's reader gives (elements with their attributes and the empty-element
// flag, element ends, texts without white-space-only pieces, comments, CDATA kept apart from
// text) and also decodes numeric character references; a truncated or malformed document ends
// the node sequence instead of reading past the text.
#ifndef C_RY_XML_READER_H_INCLUDED
#define C_RY_XML_READER_H_INCLUDED

#include <IXMLReader.h>
#include <irrString.h>

namespace irr { namespace io { class IReadFile; } }

//! Documents larger than this are refused.
const long RY_XML_MAX_DOCUMENT_SIZE = 64L * 1024 * 1024;

//! A reader over the whole file (UTF-8, or UTF-16/32 with a byte order mark, turned into
//! UTF-8), or null when the file cannot be read or is too large. Reference count 1.
irr::io::IXMLReaderUTF8* ryCreateXmlReaderUTF8(irr::io::IReadFile* file);
//! The same over a text in memory (copied).
irr::io::IXMLReaderUTF8* ryCreateXmlReaderUTF8(const irr::c8* text, irr::u32 size);

//! Decodes the predefined entities and numeric character references; others stay as written.
irr::core::stringc ryDecodeXmlText(const irr::c8* begin, const irr::c8* end);

#endif
