#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/Control.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TDataSource;
class TChartDataLink;

// How the bar series of a chart share a point: side by side, or stacked on one bar (the first
// series at the axis, positive values upward and negative ones downward).
enum TMultiBar { mbSide, mbStacked };

// A bar series of a chart: one bar per row of the chart's dataset, its height the numeric
// field YValuesField of that row.
struct TBarSeries
{
    QString Title;        // shown in the legend
    QString YValuesField; // the numeric field
    TColor SeriesColor = clRed;
    bool Active = true;
    // Each bar in a colour of its own, by row, from the chart palette (red, green, yellow,
    // blue …) instead of SeriesColor; the legend shows SeriesColor.
    bool ColorEachPoint = false;
};

// A pie series of a chart: one slice per row of the chart's dataset, its share of the circle
// the row's ValuesField (its absolute value) over the sum of all rows, labelled with the text
// of LabelsField in the legend. A slice takes the colour SliceColor gives for its row and value
// (the chart palette by row when unset).
struct TPieSeries
{
    QString Title;
    QString ValuesField;
    QString LabelsField;
    std::function<TColor(int row, double value)> SliceColor;
};

// A chart over a dataset, drawn with the painter: for every row of the data source's dataset
// one group of bars (one per active series), labelled below the axis with the text of
// LabelField; negative values go below the zero line; a legend with each series' colour and
// title at the right. Redrawn whenever the dataset opens, closes, moves or a value changes; a
// closed dataset (or none) draws the empty frame with its title.
class TDBChart : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TDBChart(QWidget *parent = nullptr);
    ~TDBChart() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);

    TBarSeries &AddBarSeries(const QString &title, const QString &field, TColor color);
    int SeriesCount() const { return int(series_.size()); }
    TBarSeries &Series(int index) { return series_.at(size_t(index)); }
    void ClearSeries();

    // With a pie series the chart draws that pie (and its legend of slices) instead of bars.
    TPieSeries &SetPieSeries(const QString &title, const QString &valuesField,
                             const QString &labelsField);
    const TPieSeries *PieSeries() const { return pie_ ? pie_.get() : nullptr; }

    // One slice as drawn on a widget of `size`: its row, value, label, colour, the circle's
    // rectangle and its angles (degrees, counter-clockwise from three o'clock).
    struct TSlice
    {
        int Row = 0;
        double Value = 0;
        QString Label;
        TColor Color = clRed;
        QRectF Circle;
        double StartAngle = 0;
        double SpanAngle = 0;
    };
    QList<TSlice> Slices(const QSize &size) const;

    QString LabelField() const { return labelField_; }
    void SetLabelField(const QString &field);
    TMultiBar MultiBar() const { return multiBar_; }
    void SetMultiBar(TMultiBar multiBar);
    QString Title() const { return title_; }
    void SetTitle(const QString &title);
    bool LegendVisible() const { return legendVisible_; }
    void SetLegendVisible(bool visible);

    // One bar as drawn on a widget of `size`: its series, row, value and rectangle.
    struct TBar
    {
        int Series = 0;
        int Row = 0;
        double Value = 0;
        QRectF Rect;
    };
    // The bars the chart draws at that size (empty for a closed dataset).
    QList<TBar> Bars(const QSize &size) const;
    // The labels of the rows, in order (LabelField's text of each row).
    QStringList Labels() const;
    // The colour the bar of that series and row is filled with.
    TColor BarColor(int series, int row) const;

    // Draws again (the dataset's events call it).
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct TLayout;
    TLayout Measure(const QSize &size) const;
    // The values of every row for every active series ([row][series]); false when there is no
    // open dataset.
    bool ReadValues(std::vector<std::vector<double>> &values, QStringList &labels) const;

    void PaintPie(QPainter &painter);
    static TColor PaletteColor(int index);

    std::vector<TBarSeries> series_;
    std::unique_ptr<TPieSeries> pie_;
    std::unique_ptr<TChartDataLink> link_;
    QString labelField_;
    TMultiBar multiBar_ = mbSide;
    QString title_;
    bool legendVisible_ = true;
};
