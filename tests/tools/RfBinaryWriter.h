// Test-only: writes a loaded RF document in the binary form, so binary fixtures come from text ones.
#ifndef RF_BINARY_WRITER_H_INCLUDED
#define RF_BINARY_WRITER_H_INCLUDED

#include "RyRfDocument.h"

#include <string>

//! The binary form of the document's tree ("FORM" <size> "RYNF" and the chunks of the root's children).
std::string rfWriteBinary(const SRfDocument* document);

#endif
