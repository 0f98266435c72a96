// PDF documents built with libharu, kept in memory: the toolkit and the program write a
// document to a file or a print job only as a whole, through their own doors.
#pragma once

#include <hpdf.h>

#include <string>

namespace varnel::ui {

// The document's bytes as a PDF file would hold them; false when it could not be made.
bool pdf_document_bytes(HPDF_Doc doc, std::string& bytes);

}  // namespace varnel::ui
