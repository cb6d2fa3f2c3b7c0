#pragma once

#include "platform/ui/Form.h"

class TFrameImgPro;

// "Produto": the picture of a product over the order screens, stretched over the window; Esc
// closes it. MostrarImagem reads the product's picture file, shows the popup modally, and shows
// any failure (no such product, no picture, a file that cannot be read) as a warning instead.
class TFormPVImgPro : public TForm
{
    Q_OBJECT
public:
    explicit TFormPVImgPro(QWidget *parent = nullptr);

    TFrameImgPro *FrameImgPro1;

    void MostrarImagem(int produto);
    // Creates the popup, shows the product and releases it.
    static void Mostra(int produto);

    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
};
