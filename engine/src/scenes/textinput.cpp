// orrery: the text input: editing by code point, measuring through the font's glyph table,
// and drawing clipped to its box on the screen
#include <raylib.h>   // Required for: BeginScissorMode(), GetTime()
#include <raymath.h>  // Required for: MatrixMultiply(), Vector2Transform()
#include <rlgl.h>     // Required for: rlGetMatrixModelview(), rlGetMatrixTransform()

#include <algorithm>  // Required for: std::min(), std::max()
#include <cmath>      // Required for: std::round(), std::floor(), std::fmod()
#include <orrery/glyphs>
#include <orrery/input>
#include <orrery/scenes/widgets>

#include "base/utf8.h"       // Required for: orrery::utf8::decode(), orrery::utf8::encode()
#include "scenes/widgets.h"  // Required for: editing(), fill(), outline(), identity()

namespace orrery::nodes {

namespace {

using utf8::decode;
using utf8::encode;
using utf8::REPLACEMENT;

// How far drawtext() moves along for code point cp (-1 for a bad byte, drawn as U+FFFD)
float advance(const Font& f, int32_t cp, float fs, float spacing) {
    if (f.baseSize <= 0 || f.glyphs == nullptr) return 0;
    const int g = glyphsof(f).find(f, cp >= 0 ? cp : int(REPLACEMENT));
    const float a = f.glyphs[g].advanceX != 0 ? float(f.glyphs[g].advanceX) : f.recs[g].width;
    return a * fs / float(f.baseSize) + spacing;
}

// Clips to r, in the coordinates the widget draws in. The scissor is in the framebuffer's
// pixels: through a camera or any transform rlgl holds, r's corners are taken there first,
// and a turned box clips to the bounds of its corners
void clipto(Rectangle r) {
    const Matrix m = MatrixMultiply(rlGetMatrixTransform(), rlGetMatrixModelview());
    if (identity(m)) {
        BeginScissorMode(toint(r.x), toint(r.y), toint(r.width), toint(r.height));
        return;
    }
    float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const float x : {r.x, r.x + r.width}) {
        for (const float y : {r.y, r.y + r.height}) {
            const Vector2 p = Vector2Transform({x, y}, m);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    if (!finite(x0, y0, x1 - x0, y1 - y0)) {
        BeginScissorMode(0, 0, 0, 0);
        return;
    }
    const int left = toint(std::round(x0)), up = toint(std::round(y0));
    BeginScissorMode(left, up, toint(std::round(x1)) - left, toint(std::round(y1)) - up);
}

}  // namespace

size_t codepoints(const std::string& s) {
    size_t n = 0, len = 0;
    for (size_t i = 0; i < s.size(); i += len, n++) decode(s, i, len);
    return n;
}

bool repairutf8(std::string& s) {
    size_t len = 0, i = 0;
    while (i < s.size() && decode(s, i, len) >= 0) i += len;
    if (i == s.size()) return false;
    std::string fixed(s, 0, i);
    char bytes[4];
    for (; i < s.size(); i += len) {
        if (decode(s, i, len) >= 0) {
            fixed.append(s, i, len);
        } else {
            fixed.append(bytes, encode(REPLACEMENT, bytes));
        }
    }
    s = std::move(fixed);
    return true;
}

void textinput::movecaret(size_t byte) {
    at = byte < content.size() ? byte : content.size();
    while (at > 0 && at < content.size() && (static_cast<unsigned char>(content[at]) & 0xC0) == 0x80) at--;
    blink = GetTime();
}

void textinput::insert(uint32_t codepoint) {
    if (codepoint < 0x20 || (codepoint >= 0x7F && codepoint < 0xA0)) return;
    if (codepoint > 0x10FFFF || (codepoint >= 0xD800 && codepoint <= 0xDFFF)) codepoint = REPLACEMENT;
    if (maxlength > 0 && codepoints(content) >= size_t(maxlength)) return;
    char bytes[4];
    const size_t n = encode(codepoint, bytes);
    content.insert(at, bytes, n);
    movecaret(at + n);
}

void textinput::edit(int32_t key) {
    size_t len = 0;
    switch (key) {
        case KEY_BACKSPACE:
            if (at == 0) break;
            {
                size_t from = at - 1;
                while (from > 0 && (static_cast<unsigned char>(content[from]) & 0xC0) == 0x80) from--;
                content.erase(from, at - from);
                movecaret(from);
            }
            break;
        case KEY_DELETE:
            if (at < content.size()) {
                decode(content, at, len);
                content.erase(at, len);
                movecaret(at);
            }
            break;
        case KEY_LEFT:
            if (at > 0) movecaret(at - 1);
            break;
        case KEY_RIGHT:
            if (at < content.size()) {
                decode(content, at, len);
                movecaret(at + len);
            }
            break;
        case KEY_HOME:
            movecaret(0);
            break;
        case KEY_END:
            movecaret(content.size());
            break;
        default:
            break;
    }
}

void textinput::tick() {
    widget::tick();
    submitted = false;
    // The content may have been assigned since the caret was set: here, or by onsubmit
    const auto mend = [this] {
        repairutf8(content);
        if (at > content.size() ||
            (at < content.size() && (static_cast<unsigned char>(content[at]) & 0xC0) == 0x80))
            movecaret(at);
    };
    mend();
    if (!focused() || input::capturing()) return;
    // In the order they came: "ab", Left, "c" puts the c between a and b
    const input::events& e = input::current();
    int32_t key = 0, chr = 0, button = 0;
    for (int32_t i = 0; i < e.ordercount; i++) {
        if (e.order[i] == input::BUTTON) {
            const input::buttonevent& b = e.buttons[button++];
            if (b.button == MOUSE_BUTTON_LEFT && b.down && takes(b.at)) movecaret(nearest(b.at.x));
        } else if (e.order[i] == input::CHAR) {
            insert(static_cast<uint32_t>(e.chars[chr++]));
        } else if (e.order[i] == input::KEY) {
            const input::keyevent& k = e.keys[key++];
            if (!editing(k)) continue;
            if ((k.key == KEY_ENTER || k.key == KEY_KP_ENTER) && k.action == input::PRESS) {
                submitted = true;
                if (onsubmit) onsubmit(content);
                mend();
            } else {
                edit(k.key);
            }
        }
    }
}

float textinput::width(size_t bytes) const {
    const Font f = font();
    float w = 0;
    size_t len = 0;
    for (size_t i = 0; i < bytes && i < content.size(); i += len)
        w += advance(f, decode(content, i, len), fs, spacing());
    return w;
}

void textinput::remeasure() {
    const float gap = spacing();
    const Font f = font();
    if (!glyphsof(f).use(f) && measured.content == content && measured.at == at && measured.fs == fs &&
        measured.spacing == gap)
        return;
    measured.content = content;
    measured.at = at;
    measured.fs = fs;
    measured.spacing = gap;
    measured.caret = width(at);
    measured.whole = width(content.size());
}

size_t textinput::nearest(float x) const {
    const Font f = font();
    float edge = pos.x + fs / 4 - scroll;  // Where the text starts as drawn
    size_t len = 0, i = 0;
    for (; i < content.size(); i += len) {
        const float step = advance(f, decode(content, i, len), fs, spacing());
        if (x < edge + step / 2) break;
        edge += step;
    }
    return i;
}

void textinput::draw() {
    if (!showing()) return;
    const orrery::theme& t = look();
    const Rectangle r = bounds();
    fill(r, dim(t.textfieldbg));
    outline(r, dim(t.border));
    const float pad = fs / 4;
    const float inner = r.width - 2 * pad;
    // Keep the caret inside the box, and no empty room right of the text while scrolled
    remeasure();
    const float caretx = measured.caret, whole = measured.whole;
    if (caretx - scroll > inner) scroll = caretx - inner;
    if (caretx < scroll) scroll = caretx;
    if (scroll > 0 && whole - scroll < inner) scroll = whole - inner > 0 ? whole - inner : 0;
    const Font f = font();
    const float x = r.x + pad, y = std::floor(r.y + (r.height - fs) / 2);
    // Clipping ends raylib's batch: only text that overflows the box pays for it
    const bool clip = scroll > 0 || whole > inner ||
                      (content.empty() && measuretext(f, placeholder.c_str(), fs, spacing()).x > inner);
    if (clip) clipto({x, r.y, inner, r.height});
    if (content.empty()) {
        Color hint = t.text;
        hint.a = static_cast<unsigned char>(hint.a / 2);
        drawtext(f, placeholder.c_str(), {x, y}, fs, spacing(), dim(hint));
    } else {
        drawtext(f, content.c_str(), {std::floor(x - scroll), y}, fs, spacing(), dim(t.text));
    }
    if (focused() && std::fmod(GetTime() - blink, 1.0) < 0.5)
        fill({std::floor(x + caretx - scroll), y, 2, fs}, t.text);
    if (clip) EndScissorMode();
}

}  // namespace orrery::nodes
