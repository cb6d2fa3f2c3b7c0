#pragma once

#include <QScrollArea>

// The room of a screen (or of one of its pages) that scrolls when the window is smaller than
// what it holds, so that a screen fits a small display without smaller fonts. Its controls go
// into Conteudo() (give it a layout); it takes no focus and no keys (they go on to the screen as
// before), and the control that gets the focus is scrolled into view.
class TAreaRolavel : public QScrollArea
{
    Q_OBJECT
public:
    explicit TAreaRolavel(QWidget *parent = nullptr);

    QWidget *Conteudo() const { return widget(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void MostraFoco(QWidget *foco);
};

// The contents of `pagina` (a page of a page control, a panel) put into a scrolling area that
// fills it; returns the widget that holds them.
QWidget *ConteudoRolavel(QWidget *pagina);
