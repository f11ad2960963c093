// orrery: scenery's grid over its nodes' extents, and its draw of the cells a view covers
#include <orrery/scenes/scenery>

#include <algorithm>  // Required for: std::sort(), std::fill(), std::copy_if(), std::min(), std::max()
#include <cmath>      // Required for: std::floor(), std::sqrt()
#include <cstdint>    // Required for: UINT32_MAX
#include <iterator>   // Required for: std::back_inserter()

namespace orrery::nodes {

namespace {

constexpr int32_t MAXSIDE = 4096;  // Cells along either side of the grid at most
constexpr int64_t LARGE = 64;      // A node over more cells than this is tested alone

bool hasvalue(const Rectangle& r) { return finite(r.x, r.y, r.width, r.height); }

}  // namespace

void scenery::cellsof(const Rectangle& r, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    const auto at = [this](float v, float from, int32_t count) {
        const double c = std::floor((double(v) - from) / cell);
        return int32_t(std::clamp(c, -1.0, double(count)));
    };
    x0 = std::max(at(r.x, bounds.x, columns), 0);
    y0 = std::max(at(r.y, bounds.y, rows), 0);
    x1 = std::min(at(r.x + r.width, bounds.x, columns), columns - 1);
    y1 = std::min(at(r.y + r.height, bounds.y, rows), rows - 1);
}

void scenery::build() {
    order.clear();
    always.clear();
    std::copy_if(nodes.begin(), nodes.end(), std::back_inserter(order),
                 [](const node* n) { return n != &PLACE; });
    boxes.assign(order.size(), Rectangle{NAN, NAN, NAN, NAN});
    unbounded = false;
    size_t boxed = 0;
    double side = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    for (size_t i = 0; i < order.size(); i++) {
        const std::optional<Rectangle> e = order[i]->extent();
        if (!e || !hasvalue(*e)) {
            unbounded = true;
            always.push_back(uint32_t(i));
            continue;
        }
        boxes[i] = *e;
        left = boxed == 0 ? e->x : std::min(left, e->x);
        top = boxed == 0 ? e->y : std::min(top, e->y);
        right = boxed == 0 ? e->x + e->width : std::max(right, e->x + e->width);
        bottom = boxed == 0 ? e->y + e->height : std::max(bottom, e->y + e->height);
        side += std::max(e->width, e->height);
        boxed++;
    }
    bounds = {left, top, right - left, bottom - top};
    columns = rows = 0;
    cellstart.assign(1, 0);
    entries.clear();
    if (boxed > 0) {
        // About four nodes a cell where they are spread evenly, and a cell twice the mean node,
        // so that most nodes lie in one to four cells
        const double area = double(bounds.width) * bounds.height;
        cell = float(std::max({2 * std::sqrt(area / double(boxed)), 2 * side / double(boxed), 1e-3}));
        const auto count = [this](float length) {
            return int32_t(std::clamp(std::floor(double(length) / cell) + 1, 1.0, double(MAXSIDE)));
        };
        columns = count(bounds.width);
        rows = count(bounds.height);
        // The sides held: the cells grow to cover the bounds
        cell = std::max({cell, bounds.width / float(columns), bounds.height / float(rows)}) * (1 + 1e-6f);
        cellstart.assign(size_t(columns) * size_t(rows) + 1, 0);
        const auto each = [this](auto&& visit) {
            for (size_t i = 0; i < boxes.size(); i++) {
                if (!hasvalue(boxes[i])) continue;
                int32_t x0, y0, x1, y1;
                cellsof(boxes[i], x0, y0, x1, y1);
                if (int64_t(x1 - x0 + 1) * (y1 - y0 + 1) > LARGE) {
                    visit(uint32_t(i), -1);
                    continue;
                }
                for (int32_t y = y0; y <= y1; y++)
                    for (int32_t x = x0; x <= x1; x++) visit(uint32_t(i), int64_t(y) * columns + x);
            }
        };
        each([this](uint32_t i, int64_t c) {
            if (c < 0) {
                always.push_back(i);
            } else {
                cellstart[size_t(c) + 1]++;
            }
        });
        for (size_t c = 1; c < cellstart.size(); c++) cellstart[c] += cellstart[c - 1];
        entries.resize(cellstart.back());
        std::vector<uint32_t> cursor(cellstart.begin(), cellstart.end() - 1);
        each([this, &cursor](uint32_t i, int64_t c) {
            if (c >= 0) entries[cursor[size_t(c)]++] = i;
        });
    }
    std::sort(always.begin(), always.end());
    seen.assign(order.size(), 0);
    hits.clear();
    hits.reserve(order.size());
    query = 0;
    builtat = edits;
    listed = nodes.size();
    built = true;
}

void scenery::drawnodes() {
    if (halted) return;
    if (!built || builtat != edits || listed != nodes.size()) build();
    const Rectangle* view = cullview();
    hits.clear();
    if (view == nullptr) {
        for (size_t i = 0; i < order.size(); i++) hits.push_back(uint32_t(i));
    } else {
        // Round to the start: no node may still hold the new count
        if (query == UINT32_MAX) {
            std::fill(seen.begin(), seen.end(), 0);
            query = 0;
        }
        query++;
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        if (columns > 0 && hasvalue(*view)) cellsof(*view, x0, y0, x1, y1);
        for (int32_t y = y0; y <= y1; y++) {
            for (int32_t x = x0; x <= x1; x++) {
                const size_t c = size_t(y) * size_t(columns) + size_t(x);
                for (uint32_t k = cellstart[c]; k < cellstart[c + 1]; k++) {
                    const uint32_t i = entries[k];
                    if (seen[i] == query) continue;
                    seen[i] = query;
                    if (CheckCollisionRecs(boxes[i], *view)) hits.push_back(i);
                }
            }
        }
        for (const uint32_t i : always)
            if (!hasvalue(boxes[i]) || CheckCollisionRecs(boxes[i], *view)) hits.push_back(i);
        std::sort(hits.begin(), hits.end());
        FRAME.culled += int64_t(order.size() - hits.size());
    }
    // A pass of its own over the nodes found: add() and remove() wait for its end, a node removed
    // in it is not drawn, and a changescene() stops it, as in every pass
    passframe walk(*this, false);
    walk.next = nodes.end();
    for (const uint32_t i : hits) {
        if (walk.stopped) break;
        node* n = order[i];
        if (removing(n)) continue;
        n->draw();
        if (!tookculled()) FRAME.drawn++;
    }
}

std::optional<Rectangle> scenery::extent() const {
    if (!built || builtat != edits || listed != nodes.size()) return group::extent();
    if (unbounded || order.empty()) return std::nullopt;
    return bounds;
}

}  // namespace orrery::nodes
