#pragma once
// The entry point of the PDF reader plug-in (liblxpdf.so), which holds
// everything that needs poppler. Loading poppler and the two dozen libraries
// it brings (fonts, images, cryptography) costs every start of a program
// about 10 ms; as a plug-in it is loaded at the first PDF the index reads.

#include <atomic>
#include <cstddef>

extern "C" {

// Called for each page in order: its number from 1 and its text in UTF-16.
typedef void (*LxpdfPageSink)(void* context, int number, const char16_t* text, std::size_t length);

enum LxpdfResult { lxpdfComplete = 0, lxpdfCancelled = 1, lxpdfUnreadable = 2 };

// Reads the text of the PDF file in `bytes`, page by page, stopping between
// pages once `cancel` is set. When the file cannot be read, the reason goes
// into `reason` (at most `reasonSize` bytes with the terminating null).
typedef int (*LxpdfReadText)(const char* bytes, std::size_t size, const std::atomic<bool>* cancel,
                             LxpdfPageSink page, void* context, char* reason, std::size_t reasonSize);

// The exported name of the reader; a new version of the interface gets a new name.
#define LXPDF_READ_TEXT_SYMBOL "lxpdf_read_text_1"
}
