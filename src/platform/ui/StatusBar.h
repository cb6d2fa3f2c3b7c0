#pragma once

#include "platform/ui/Control.h"

#include <QWidget>
#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class TStatusBar;

// A panel of a status bar: its text in a fixed width.
class TStatusPanel
{
public:
    QString Text() const;
    void SetText(const QString &text);
    int Width() const { return width_; }
    void SetWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    int Index() const { return index_; }

private:
    friend class TStatusPanels;
    friend class TStatusBar;
    TStatusPanel(QLabel *label, int index);
    QLabel *label_;
    int width_ = 50;
    int index_ = 0;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusPanels
{
public:
    int Count() const { return int(panels_.size()); }
    TStatusPanel &operator[](int index) const { return *panels_.at(size_t(index)); }
    TStatusPanel &Items(int index) const { return (*this)[index]; }
    TStatusPanel &Add();
    void Clear();

private:
    friend class TStatusBar;
    explicit TStatusPanels(TStatusBar *bar) : bar_(bar) {}
    TStatusBar *bar_;
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

// The status bar at the foot of a form: panels of fixed widths, or one simple text.
class TStatusBar : public TQtControl<QWidget>
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);
    ~TStatusBar() override;

    TStatusPanels &Panels() { return panels_; }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool simple);
    QString SimpleText() const;
    void SetSimpleText(const QString &text);
    // The bar's width comes from its form: panels past its right edge are cut, as on the
    // original platform, instead of widening the form to the panels' sum.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    friend class TStatusPanels;
    TStatusPanels panels_;
    QHBoxLayout *layout_;
    QLabel *simple_;
    bool simplePanel_ = false;
};
