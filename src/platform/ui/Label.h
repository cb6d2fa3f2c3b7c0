#pragma once

#include "platform/ui/Control.h"

#include <QLabel>

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A label. A caption with '&' marks an accelerator (shown underlined when FocusControl is set,
// left out otherwise; "&&" is a '&'). Transparent (the default) shows the parent's background.
class TLabel : public TQtControl<QLabel>
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);
    TLabel(const QString &caption, QWidget *parent);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool wordWrap) { setWordWrap(wordWrap); }
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool transparent) { setAutoFillBackground(!transparent); }
    QWidget *FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget *control);

private:
    void ShowCaption();
    void ApplyAlignment();

    QString caption_;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
};
