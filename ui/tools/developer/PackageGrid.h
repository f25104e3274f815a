#pragma once

// The installed Homebrew packages as a grid of one-line cells: a symbol for a cask or a
// formula, the name, the installed version and, for an outdated package, an arrow to the newer
// version in orange. Columns are at least 260 points wide and as many as fit; a long list is
// drawn only where it is on screen, so a few hundred packages cost no widgets at all.

#include "sampling/probes/ToolProbes.h"

#include <QWidget>
#include <vector>

namespace vellicor {

class PackageGrid : public QWidget {
    Q_OBJECT
public:
    explicit PackageGrid(QWidget* parent = nullptr);

    void setPackages(std::vector<BrewPackage> packages);
    const std::vector<BrewPackage>& packages() const { return packages_; }

    // How many columns fit in `width`, and where the cell of package `index` lies.
    static int columns(int width);
    QRectF cellRect(std::size_t index) const;

    // The texts of a cell, left to right: name, version and (outdated only) "→ " and the newer
    // version.
    static QStringList cellTexts(const BrewPackage& package);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int minColumnWidth = 260, columnSpacing = 10, rowSpacing = 4;
    static constexpr int cellSpacing = 6;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;

    std::vector<BrewPackage> packages_;
};

} // namespace vellicor
