#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/Control.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

// A font that is not a control's own (a canvas's, a grid column's, a grid title's): family,
// size in points, style and colour. OnChange runs after every change (the grid repaints).
class TCanvasFont
{
public:
    TCanvasFont() = default;
    TCanvasFont(const QFont &font, TColor color);
    TCanvasFont(const TCanvasFont &other);
    TCanvasFont &operator=(const TCanvasFont &other); // values only, OnChange stays

    QString Name() const { return font_.family(); }
    void SetName(const QString &name);
    int Size() const { return font_.pointSize(); }
    void SetSize(int points);
    TFontStyles Style() const;
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void Assign(const TCanvasFont &other) { *this = other; }

    const QFont &QtFont() const { return font_; }
    void SetQtFont(const QFont &font);

    std::function<void()> OnChange;

private:
    void Changed();
    QFont font_;
    TColor color_ = clWindowText;
};

class TBrush
{
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }

private:
    TColor color_ = clWindow;
};

class TPen
{
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color) { color_ = color; }
    int Width() const { return width_; }
    void SetWidth(int width) { width_ = width; }

private:
    TColor color_ = clWindowText;
    int width_ = 1;
};

// The drawing surface handed to owner-draw handlers (a grid's OnDrawColumnCell reads it from
// the grid): Brush fills, Font writes text, Pen draws lines, as in the original. It paints
// only while its owner is painting; outside that, drawing calls do nothing, and the font and
// colours set are those of the next cell.
class TCanvas
{
public:
    TCanvas() = default;
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TBrush &Brush() { return brush_; }
    TCanvasFont &Font() { return font_; }
    TPen &Pen() { return pen_; }

    void FillRect(const QRect &rect);
    // Text with its top-left corner at (x, y).
    void TextOut(int x, int y, const QString &text);
    // Text at (x, y), clipped to rect, whose background is filled with the brush first.
    void TextRect(const QRect &rect, int x, int y, const QString &text);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    void Draw(int x, int y, const QPixmap &picture);
    void StretchDraw(const QRect &rect, const QPixmap &picture);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Rectangle(const QRect &rect); // outlined with the pen, filled with the brush
    void DrawFocusRect(const QRect &rect);

    // For the owner: the painter drawn on while it paints (nullptr otherwise).
    QPainter *Painter() const { return painter_; }
    void SetPainter(QPainter *painter) { painter_ = painter; }

private:
    QPainter *painter_ = nullptr;
    TBrush brush_;
    TCanvasFont font_;
    TPen pen_;
    QPoint penPos_;
};
