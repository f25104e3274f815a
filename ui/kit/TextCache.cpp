/*
 * Keeps the width and the laid-out glyphs of a text under its font and string. Both public lookups
 * go through entry, which finds or makes the shared record, and each then fills only its own half
 * when first asked.
 */
#include "ui/kit/TextCache.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTransform>
#include <optional>

namespace vellicor {

namespace {

struct Key {
    QFont font;
    QString text;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.font, key.text);
}

struct Entry {
    std::optional<double> width;
    std::optional<QStaticText> laidOut;
};

QHash<Key, Entry>& entries() {
    static QHash<Key, Entry> cache;
    return cache;
}

// The reference holds only until the next call, which may clear or regrow the hash, so use it at
// once. With 1024 records held, a new key empties the cache first and leaves 1.
Entry& entry(const QFont& font, const QString& text) {
    auto& cache = entries();
    auto it = cache.find(Key{font, text});
    if (it != cache.end()) return *it;
    if (cache.size() >= TextCache::capacity) cache.clear();
    return cache[Key{font, text}];
}

} // namespace

double TextCache::width(const QFont& font, const QString& text) {
    Entry& e = entry(font, text);
    if (!e.width) e.width = QFontMetricsF(font).horizontalAdvance(text);
    return *e.width;
}

QStaticText TextCache::staticText(const QFont& font, const QString& text) {
    Entry& e = entry(font, text);
    if (!e.laidOut) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font);
        e.laidOut = std::move(laidOut);
    }
    return *e.laidOut;
}

int TextCache::size() {
    return int(entries().size());
}

} // namespace vellicor
