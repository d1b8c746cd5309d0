#pragma once
// Writes a page stream as plain text (every page, text run, line, rect and picture with its
// place, font and pen), so that two runs of a benchmark can be compared byte for byte, and the
// first pages as a PDF for pdftotext and pdftoppm.
#include <cstdio>
#include <string>

#include "pack/NdrStream.h"
#include "pack/Render.h"

namespace quillmark::bench {

inline void DumpStream(const pack::TRvPageStream &stream, const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    for (int i = 0; i < stream.FontCount(); ++i) {
        const auto &font = stream.Font(i);
        std::fprintf(f, "font %d %s %.3f %u %u\n", i, font.Name.c_str(), font.Size, font.Style, font.Color);
    }
    for (int p = 0; p < stream.PageCount(); ++p) {
        std::fprintf(f, "page %d %.4f %.4f\n", p + 1, stream.Page(p).Width, stream.Page(p).Height);
        for (const auto &t : stream.Texts(p))
            std::fprintf(f, "T %.5f %.5f %.5f %.5f %u [%s]\n", t.X, t.Y, t.Width, t.Height, t.FontFlags,
                         stream.ResolvedText(t).c_str());
        for (const auto &l : stream.Lines(p)) {
            const auto &pen = stream.Pen(static_cast<int>(l.Pen));
            std::fprintf(f, "L %.5f %.5f %.5f %.5f %.5f %u %u\n", l.X1, l.Y1, l.X2, l.Y2, pen.Width, pen.Style,
                         pen.Color);
        }
        for (const auto &r : stream.Rects(p))
            std::fprintf(f, "R %.5f %.5f %.5f %.5f %u\n", r.X, r.Y, r.Width, r.Height, r.Color);
        for (const auto &pic : stream.Pictures(p))
            std::fprintf(f, "P %.5f %.5f %.5f %.5f %u\n", pic.X, pic.Y, pic.Width, pic.Height, pic.Image);
    }
    std::fclose(f);
}

inline void WritePdf(const pack::TRvPageStream &stream, const std::string &path, int pages)
{
    pack::TRPRender render;
    render.PageStream = const_cast<pack::TRvPageStream *>(&stream);
    render.RenderPdfFile(path, 1, pages, 600, "bench");
}

} // namespace quillmark::bench
