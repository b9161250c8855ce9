// Shared by the fault tests: a private copy of the sample backend's data that a test may spoil,
// and crafted pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"

// The demo data copied into <folder>/data, so that a test can replace files in it.
std::filesystem::path CopyDemoData(const TempFolder& folder);

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

// A PNG whose header claims width x height RGBA pixels, followed by a tiny image data chunk and
// the end chunk, every CRC correct: only the claimed size is wrong.
std::vector<std::uint8_t> PngClaimingSize(std::uint32_t width, std::uint32_t height);
// A PNG of random pixels (it does not compress, so its cache file is as large as it gets).
std::vector<std::uint8_t> NoisePng(int width, int height, std::uint32_t seed);

// Pictures of one colour at any size, written row by row so that even 8192 x 8192 never needs
// its pixels in memory.
std::vector<std::uint8_t> FlatPng(int width, int height);
std::vector<std::uint8_t> FlatJpeg(int width, int height);

// An error page where a picture or a document was expected.
inline const std::string kHtmlErrorPage =
    "<html><head><title>500 Internal Server Error</title></head>"
    "<body><h1>Internal Server Error</h1></body></html>";
