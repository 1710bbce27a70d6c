// PDFs read back as a user would look at them, with poppler's pdfinfo, pdftotext and
// pdftoppm: the document's fields, its text, and a page as grey pixels.
#pragma once

#include "support/shell.h"
#include "support/tempdir.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace floppex::test {

inline bool havePoppler() {
    return !runCommand("command -v pdfinfo pdftoppm pdftotext").empty();
}

/// A field of pdfinfo ("Title", "Pages", "Page size"), or empty.
inline std::string pdfField(const std::string& path, const std::string& field) {
    std::string info = runCommand("pdfinfo " + shellQuote(path) + " 2>/dev/null");
    auto at = info.find(field + ":");
    if (at == std::string::npos) return {};
    auto end = info.find('\n', at);
    std::string v = info.substr(at + field.size() + 1, end - at - field.size() - 1);
    return v.substr(v.find_first_not_of(' '));
}

/// The text of every page, laid out as on the page.
inline std::string pdfText(const std::string& path) {
    return runCommand("pdftotext -layout " + shellQuote(path) + " -");
}

/// A word of a PDF as pdftotext -bbox places it, in points from the page's top-left corner.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double height() const { return yMax - yMin; }
    double width() const { return xMax - xMin; }
};

/// Every word of every page, in reading order.
inline std::vector<PdfWord> pdfWords(const std::string& path) {
    std::string html = runCommand("pdftotext -bbox " + shellQuote(path) + " - 2>/dev/null");
    std::vector<PdfWord> out;
    for (std::size_t at = html.find("<word "); at != std::string::npos;
         at = html.find("<word ", at + 1)) {
        PdfWord w;
        auto close = html.find('>', at);
        auto end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos) break;
        if (std::sscanf(html.c_str() + at,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.xMin,
                        &w.yMin, &w.xMax, &w.yMax) != 4)
            continue;
        w.text = html.substr(close + 1, end - close - 1);
        out.push_back(std::move(w));
    }
    return out;
}

/// A page as grey pixels at 300 dpi, so a pixel is a device pixel of a 300 dpi job.
struct Grey {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool dark(int x, int y) const { return at(x, y) < 128; }
    bool white(int x, int y) const { return at(x, y) > 240; }
};

/// Page `page` of a PDF, rasterised into dir; empty when it cannot be read.
inline Grey rasterise(const std::string& pdf, const TempDir& dir, int page = 1) {
    std::string prefix = dir.file("page");
    std::string p = std::to_string(page);
    runCommand("pdftoppm -r 300 -gray -singlefile -f " + p + " -l " + p + " " + shellQuote(pdf) +
               " " + shellQuote(prefix));
    auto bytes = TempDir::read(prefix + ".pgm");
    Grey g;
    std::string head(bytes.data(), bytes.data() + std::min<std::size_t>(bytes.size(), 32));
    int maxval = 0, consumed = 0;
    if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxval, &consumed) == 3) {
        std::size_t start = static_cast<std::size_t>(consumed) + 1;
        g.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    }
    if (g.pixels.size() < static_cast<std::size_t>(g.width) * g.height) g = {};
    return g;
}

} // namespace floppex::test
