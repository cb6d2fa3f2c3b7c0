/*
 * Draws a bar chart or a pie from the rows of a dataset. The data link and the setters only ask
 * for a repaint; the data is read afresh when Measure or Slices runs. For bars, Measure reads the
 * values and divides the area, Bars turns them into rectangles, and paintEvent draws them with the
 * axis and legend. Once a pie series is set, paintEvent takes the Slices and PaintPie path
 * instead. Bars and Slices take a size, so geometry can be computed without painting.
 */
#include "platform/ui/DBChart.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Redraws the chart on every change of its dataset.
class TChartDataLink : public TDataLink
{
public:
    explicit TChartDataLink(TDBChart &chart) : chart_(chart) {}

protected:
    // Notifications only schedule a paint, so a burst of them costs one redraw rather than one
    // read of the dataset each.
    void ActiveChanged() override { chart_.Refresh(); }
    void DataSetChanged() override { chart_.Refresh(); }
    void DataSetScrolled(int) override { chart_.Refresh(); }
    void RecordChanged(TField *) override { chart_.Refresh(); }
    void LayoutChanged() override { chart_.Refresh(); }

private:
    TDBChart &chart_;
};

namespace {

constexpr int Margem = 8;
constexpr int AmostraLegenda = 12;

QString TextoEixo(double v)
{
    // Six significant digits with a decimal comma: 1234.5 gives 1234,5 and 1234567 gives
    // 1,23457e+06.
    return QString::number(v, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

struct TDBChart::TLayout
{
    QRectF Plot;
    QRectF Legend;
    QRectF TitleRect;
    double Low = 0;
    double High = 1;
    std::vector<std::vector<double>> Values;
    QStringList Labels;
    bool Open = false;

    // Maps High to the top of the plot and Low to the bottom; Measure keeps High above Low, so the
    // division holds. With Low -50, High 100, top 10 and height 300, zero lands at 10 + 100 / 150
    // * 300 = 210.
    double Y(double v) const { return Plot.top() + (High - v) / (High - Low) * Plot.height(); }
};

TDBChart::TDBChart(QWidget *parent)
    : TQtControl<QWidget>(parent), link_(std::make_unique<TChartDataLink>(*this))
{
    setMinimumSize(160, 120);
    setFocusPolicy(Qt::NoFocus);
}

TDBChart::~TDBChart()
{
    // Detaches first, while the chart is still whole, because the link holds a reference to it and
    // calls Refresh.
    link_->SetDataSource(nullptr);
}

TDataSource *TDBChart::DataSource() const
{
    return link_->DataSource();
}

void TDBChart::SetDataSource(TDataSource *source)
{
    link_->SetDataSource(source);
    Refresh();
}

TBarSeries &TDBChart::AddBarSeries(const QString &title, const QString &field, TColor color)
{
    series_.push_back(TBarSeries{title, field, color, true});
    Refresh();
    // Changes made through this reference do not call Refresh. Those made right away still show,
    // because the scheduled paint runs later from the event loop. ClearSeries ends the reference's
    // life.
    return series_.back();
}

void TDBChart::ClearSeries()
{
    series_.clear();
    Refresh();
}

void TDBChart::SetLabelField(const QString &field)
{
    labelField_ = field;
    Refresh();
}

void TDBChart::SetMultiBar(TMultiBar multiBar)
{
    multiBar_ = multiBar;
    Refresh();
}

void TDBChart::SetTitle(const QString &title)
{
    title_ = title;
    Refresh();
}

void TDBChart::SetLegendVisible(bool visible)
{
    legendVisible_ = visible;
    Refresh();
}

void TDBChart::Refresh()
{
    update();
}

// Fills one inner vector per valid row, with labels kept to the same length. Returns false only
// when there is no open dataset; an open one without rows gives true and empty lists.
bool TDBChart::ReadValues(std::vector<std::vector<double>> &values, QStringList &labels) const
{
    values.clear();
    labels.clear();
    TDataSet *ds = link_->DataSet();
    if (!ds || !ds->Active())
        return false;
    std::vector<TField *> fields;
    // Inactive series keep their place as a null field, so column i always belongs to series_[i].
    // Null fields and null values both read as 0.
    for (const TBarSeries &s : series_)
        fields.push_back(s.Active ? ds->FindField(s.YValuesField) : nullptr);
    TField *label = labelField_.isEmpty() ? nullptr : ds->FindField(labelField_);
    const int rows = ds->DisplayRowCount();
    for (int row = 0; row < rows; ++row) {
        TDataSetRowScope scope(*ds, row);
        // A skipped row leaves no gap, so positions in values can differ from the dataset's row
        // numbers.
        if (!scope.Valid())
            continue;
        std::vector<double> linha;
        for (TField *f : fields)
            linha.push_back(f && !f->IsNull() ? f->AsFloat() : 0.0);
        values.push_back(std::move(linha));
        labels << (label ? label->DisplayText() : QString());
    }
    return true;
}

QStringList TDBChart::Labels() const
{
    std::vector<std::vector<double>> values;
    QStringList labels;
    ReadValues(values, labels);
    return labels;
}

TColor TDBChart::PaletteColor(int index)
{
    static const TColor paleta[] = {clRed,  clGreen,   clYellow, clBlue,   clWhite,
                                    clGray, clFuchsia, clTeal,   clNavy,   clMaroon,
                                    clLime, clOlive,   clPurple, clSilver, clAqua};
    // The colours repeat after fifteen: index 15 is clRed again and 16 is clGreen.
    return paleta[size_t(index) % (sizeof paleta / sizeof paleta[0])];
}

TColor TDBChart::BarColor(int series, int row) const
{
    // at() throws std::out_of_range for a series index that does not exist.
    const TBarSeries &s = series_.at(size_t(series));
    if (!s.ColorEachPoint)
        return s.SeriesColor;
    return PaletteColor(row);
}

TPieSeries &TDBChart::SetPieSeries(const QString &title, const QString &valuesField,
                                   const QString &labelsField)
{
    // Replaces any earlier pie, so a reference returned before is no longer valid.
    pie_ = std::make_unique<TPieSeries>(TPieSeries{title, valuesField, labelsField, {}});
    Refresh();
    return *pie_;
}

QList<TDBChart::TSlice> TDBChart::Slices(const QSize &size) const
{
    QList<TSlice> slices;
    TDataSet *ds = link_->DataSet();
    if (!pie_ || !ds || !ds->Active())
        return slices;
    TField *valor = ds->FindField(pie_->ValuesField);
    TField *rotulo = ds->FindField(pie_->LabelsField);
    double total = 0;
    const int rows = ds->DisplayRowCount();
    for (int row = 0; row < rows; ++row) {
        TDataSetRowScope scope(*ds, row);
        if (!scope.Valid())
            continue;
        TSlice s;
        // This is the dataset's display row, so the numbers can have gaps where rows were skipped.
        s.Row = row;
        s.Value = valor && !valor->IsNull() ? valor->AsFloat() : 0.0;
        s.Label = rotulo ? rotulo->DisplayText() : QString();
        s.Color = pie_->SliceColor ? pie_->SliceColor(row, s.Value) : PaletteColor(row);
        // Slices are sized by absolute value, so a negative value takes room like a positive one
        // and the spans still add up to a full turn.
        total += std::fabs(s.Value);
        slices << s;
    }
    // The circle: left of the legend, below the title, as large as the room allows.
    const QFontMetrics fm(font());
    QRectF area(Margem, Margem, size.width() - 2 * Margem, size.height() - 2 * Margem);
    if (!title_.isEmpty())
        area.setTop(area.top() + fm.height() + 4);
    if (legendVisible_) {
        int largura = 0;
        for (const TSlice &s : slices)
            largura = std::max(largura, fm.horizontalAdvance(s.Label));
        // The reserved width must match the one PaintPie computes, or the legend would run into
        // the circle.
        area.setRight(area.right() - (largura + AmostraLegenda + 14) - Margem);
    }
    // In a very small widget the space left can be negative; the circle then shrinks to nothing.
    const double lado = std::max(0.0, std::min(area.width(), area.height()));
    const QRectF circulo(area.left() + (area.width() - lado) / 2,
                         area.top() + (area.height() - lado) / 2, lado, lado);
    // Starts at twelve o'clock, and negative spans run clockwise. Values 30 and 10 give a slice
    // from 90 spanning -270, then one from -180 spanning -90. If all values are zero, the spans
    // are 0 as well.
    double angulo = 90;
    for (TSlice &s : slices) {
        s.Circle = circulo;
        s.StartAngle = angulo;
        s.SpanAngle = total > 0 ? -360.0 * std::fabs(s.Value) / total : 0.0;
        angulo += s.SpanAngle;
    }
    return slices;
}

void TDBChart::PaintPie(QPainter &p)
{
    const QList<TSlice> slices = Slices(size());
    const QFontMetrics fm(font());
    p.setPen(QColor(128, 128, 128));
    for (const TSlice &s : slices) {
        // A row without a share gets no slice but keeps its legend entry below.
        if (s.SpanAngle == 0)
            continue;
        p.setBrush(ColorToQColor(s.Color));
        // drawPie counts in sixteenths of a degree: 90 becomes 1440.
        p.drawPie(s.Circle, int(std::lround(s.StartAngle * 16)),
                  int(std::lround(s.SpanAngle * 16)));
    }
    p.setBrush(Qt::NoBrush);
    if (!legendVisible_ || slices.isEmpty())
        return;
    int largura = 0;
    for (const TSlice &s : slices)
        largura = std::max(largura, fm.horizontalAdvance(s.Label));
    const double w = largura + AmostraLegenda + 14;
    const double top = Margem + (title_.isEmpty() ? 0 : fm.height() + 4);
    // One line per slice plus 4 pixels above and below: 3 slices with a 16-pixel font need 3 * 20
    // + 8 = 68.
    const QRectF legenda(width() - Margem - w, top, w,
                         double(slices.size()) * (fm.height() + 4) + 8);
    p.drawRect(legenda);
    p.setPen(Qt::black);
    double y = legenda.top() + 4;
    for (const TSlice &s : slices) {
        const QRectF amostra(legenda.left() + 5, y + (fm.height() - AmostraLegenda) / 2.0,
                             AmostraLegenda, AmostraLegenda);
        p.fillRect(amostra, ColorToQColor(s.Color));
        p.drawText(QRectF(amostra.right() + 5, y, legenda.width(), fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, s.Label);
        y += fm.height() + 4;
    }
}

// Cuts the area in a fixed order: title from the top, legend from the right, then axis labels from
// the left and row labels from the bottom. The value range has to come before the left cut,
// because its texts decide how wide that is.
TDBChart::TLayout TDBChart::Measure(const QSize &size) const
{
    TLayout l;
    l.Open = ReadValues(l.Values, l.Labels);
    const QFontMetrics fm(font());
    QRectF area(Margem, Margem, size.width() - 2 * Margem, size.height() - 2 * Margem);
    if (!title_.isEmpty()) {
        l.TitleRect = QRectF(area.left(), area.top(), area.width(), fm.height());
        area.setTop(area.top() + fm.height() + 4);
    }
    if (legendVisible_ && !series_.empty()) {
        int largura = 0;
        for (const TBarSeries &s : series_)
            largura = std::max(largura, fm.horizontalAdvance(s.Title));
        const double w = largura + AmostraLegenda + 14;
        l.Legend =
            QRectF(area.right() - w, area.top(), w, double(series_.size()) * (fm.height() + 4) + 8);
        area.setRight(area.right() - w - Margem);
    }
    // Value range: the bars' ends (stacks when stacked), always including the zero line.
    double lo = 0, hi = 0;
    for (const auto &linha : l.Values) {
        double pos = 0, neg = 0;
        for (double v : linha) {
            // Stacks grow separately up and down from zero. Values 5, -2 and 3 in one row give a
            // range of -2 to 8 when stacked and -2 to 5 side by side.
            if (multiBar_ == mbStacked) {
                (v >= 0 ? pos : neg) += v;
            } else {
                pos = std::max(pos, v);
                neg = std::min(neg, v);
            }
        }
        hi = std::max(hi, pos);
        lo = std::min(lo, neg);
    }
    // With no rows or only zeros the range would be empty and Y would divide by zero, so it
    // becomes 0 to 1.
    if (hi - lo <= 0)
        hi = lo + 1;
    l.Low = lo;
    l.High = hi;
    // Measures the same texts that paintEvent writes, so the widest axis label fits left of the
    // plot.
    const double eixo =
        std::max({fm.horizontalAdvance(TextoEixo(hi)), fm.horizontalAdvance(TextoEixo(lo)),
                  fm.horizontalAdvance(QStringLiteral("0"))}) +
        6;
    area.setLeft(area.left() + eixo);
    area.setBottom(area.bottom() - fm.height() - 4);
    l.Plot = area;
    return l;
}

QList<TDBChart::TBar> TDBChart::Bars(const QSize &size) const
{
    const TLayout l = Measure(size);
    QList<TBar> bars;
    const int rows = int(l.Values.size());
    if (rows == 0)
        return bars;
    std::vector<int> ativas;
    for (int i = 0; i < int(series_.size()); ++i)
        if (series_[size_t(i)].Active)
            ativas.push_back(i);
    if (ativas.empty())
        return bars;
    // Each row gets an equal group with 15% left free on both sides. With a plot 600 wide, 3 rows
    // and 2 active series, a group is 200, the margin 30 and each bar 70; stacked bars use the
    // full 140.
    const double grupo = l.Plot.width() / rows;
    const double folga = grupo * 0.15;
    const double util = grupo - 2 * folga;
    const double largura = multiBar_ == mbStacked ? util : util / double(ativas.size());
    for (int row = 0; row < rows; ++row) {
        const double x0 = l.Plot.left() + row * grupo + folga;
        double pos = 0, neg = 0;
        for (size_t k = 0; k < ativas.size(); ++k) {
            // The values are indexed by position in series_, not among the active ones, and
            // BarColor later needs that same index.
            const int s = ativas[k];
            const double v = l.Values[size_t(row)][size_t(s)];
            double base = 0;
            if (multiBar_ == mbStacked) {
                // A stacked bar starts where the last one of its sign ended: 5, -2 and 3 span 0 to
                // 5, 0 to -2 and 5 to 8.
                base = v >= 0 ? pos : neg;
                (v >= 0 ? pos : neg) += v;
            }
            const double x = multiBar_ == mbStacked ? x0 : x0 + double(k) * largura;
            const double yA = l.Y(base);
            const double yB = l.Y(base + v);
            // A negative value puts yB below yA, so the smaller one becomes the top and the height
            // stays positive.
            bars << TBar{s, row, v, QRectF(x, std::min(yA, yB), largura, std::fabs(yB - yA))};
        }
    }
    return bars;
}

void TDBChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (pie_) {
        const QFontMetrics fm(font());
        p.setPen(Qt::black);
        if (!title_.isEmpty())
            p.drawText(QRectF(Margem, Margem, width() - 2 * Margem, fm.height()), Qt::AlignCenter,
                       title_);
        PaintPie(p);
        return;
    }
    const TLayout l = Measure(size());
    const QFontMetrics fm(font());
    p.setPen(Qt::black);
    if (!l.TitleRect.isNull())
        p.drawText(l.TitleRect, Qt::AlignCenter, title_);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(l.Plot);
    if (l.Open && !l.Values.empty()) {
        // Bars measures again with the same size, so its rectangles fit the plot in l.
        for (const TBar &b : Bars(size()))
            p.fillRect(b.Rect, ColorToQColor(BarColor(b.Series, b.Row)));
        p.setPen(Qt::black);
        // Must be the same group width as in Bars, or the labels would drift away from their bars.
        const double grupo = l.Plot.width() / double(l.Values.size());
        for (int row = 0; row < l.Labels.size(); ++row)
            p.drawText(QRectF(l.Plot.left() + row * grupo, l.Plot.bottom() + 2, grupo, fm.height()),
                       Qt::AlignHCenter | Qt::AlignTop,
                       fm.elidedText(l.Labels[row], Qt::ElideRight, int(grupo)));
        // The value axis: the top, the zero line and the bottom (a label too close to one
        // already written is left out).
        QList<double> escritos;
        // Zero comes first, so its label is always kept. With only positive values Low is 0 too,
        // and its label is dropped as a duplicate.
        for (double v : {0.0, l.High, l.Low}) {
            const double y = l.Y(v);
            if (std::any_of(escritos.cbegin(), escritos.cend(),
                            [&](double e) { return std::fabs(e - y) < fm.height(); }))
                continue;
            escritos << y;
            p.drawText(QRectF(0, y - fm.height() / 2.0, l.Plot.left() - 3, fm.height()),
                       Qt::AlignRight | Qt::AlignVCenter, TextoEixo(v));
        }
        // Drawn after the bars so that the zero line stays visible over them.
        p.drawLine(QPointF(l.Plot.left(), l.Y(0)), QPointF(l.Plot.right(), l.Y(0)));
    }
    // The rectangle is null when the legend is hidden or there are no series.
    if (!l.Legend.isNull()) {
        p.setPen(QColor(128, 128, 128));
        p.drawRect(l.Legend);
        p.setPen(Qt::black);
        double y = l.Legend.top() + 4;
        for (const TBarSeries &s : series_) {
            const QRectF amostra(l.Legend.left() + 5, y + (fm.height() - AmostraLegenda) / 2.0,
                                 AmostraLegenda, AmostraLegenda);
            p.fillRect(amostra, ColorToQColor(s.SeriesColor));
            p.drawText(QRectF(amostra.right() + 5, y, l.Legend.width(), fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, s.Title);
            y += fm.height() + 4;
        }
    }
}
