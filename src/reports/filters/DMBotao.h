#pragma once

#include <QObject>

class TImageList;

// The glyph of the filters' list buttons: image 0 of ImButtons is the toolbar's list image.
class TDMBotao : public QObject
{
    Q_OBJECT
public:
    explicit TDMBotao(QObject *owner = nullptr);

    TImageList *ImButtons;
};
