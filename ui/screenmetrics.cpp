// Measuring the screen and its system font.
#include "ui/screenmetrics.h"

#include "render/qtcharset.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

namespace floppex {

// Measures the application's font and the primary screen in pixels, with a table of character
// widths indexed by byte.
CharWidths charWidthsOf(const QFont& font) {
    QFontMetrics fm(font);
    CharWidths w;
    // Byte 0 is left out, so its entry keeps the value CharWidths starts with.
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        w.advance[static_cast<std::size_t>(b)] =
            fm.horizontalAdvance(toQt(std::string_view(&c, 1)));
    }
    return w;
}

ScreenMetrics measureScreen() {
    const QFont font = QApplication::font();
    QFontMetrics fm(font);
    // Without a primary screen there is no size to ask for, so 640 by 480 stands in.
    QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                    : QSize(640, 480);
    return {fm.height(), fm.maxWidth(), screen.width(), screen.height(), charWidthsOf(font)};
}

} // namespace floppex
