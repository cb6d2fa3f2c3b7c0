/*
 * Looks up a product's picture file and loads it into a frame before the window opens, so that a
 * failed lookup or load ends in a warning without entering the modal loop.
 */
#include "sales/FormPVImgPro.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Keys.h"
#include "products/FormImagemProduto.h"

#include <QPointer>
#include <QVBoxLayout>

TFormPVImgPro::TFormPVImgPro(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormPVImgPro"));
    SetCaption(QStringLiteral("Produto"));
    SetBorderStyle(bsToolWindow);
    // The form sees keys before the focused control, so Esc works wherever the focus is.
    SetKeyPreview(true);
    resize(420, 420);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    FrameImgPro1 = new TFrameImgPro(this);
    FrameImgPro1->setObjectName(QStringLiteral("FrameImgPro1"));
    l->addWidget(FrameImgPro1);
    OnKeyDown = {this, &TFormPVImgPro::FormKeyDown};
}

void TFormPVImgPro::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
    }
}

void TFormPVImgPro::MostrarImagem(int produto)
{
    try {
        const Variant linha = RetornaValorSQL(
            QStringLiteral("select procod,proarqfoto from pro where procod = :0"), produto);
        // A result that is not an array counts as no row: the code becomes 0 and the not-found
        // message follows.
        const int codigo = linha.IsArray() ? linha[0].AsInteger() : 0;
        const QString arquivo = linha.IsArray() ? linha[1].AsString() : QString();
        if (codigo <= 0)
            throw Exception(
                QStringLiteral("Não foi possível encontrar informações sobre o produto código:") +
                QString::number(produto));
        if (arquivo.trimmed().isEmpty())
            throw Exception(QStringLiteral("O produto ") + QString::number(produto) +
                            QStringLiteral(" não arquivo de imagem cadastrado"));
        FrameImgPro1->CarregarImagem(arquivo, true);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        Close();
        return;
    }
    ShowModal();
}

void TFormPVImgPro::Mostra(int produto)
{
    // The guarded pointer turns null if the form is destroyed while MostrarImagem runs, so it is
    // not deleted a second time.
    QPointer<TFormPVImgPro> popup = CreateForm<TFormPVImgPro>();
    popup->MostrarImagem(produto);
    if (popup)
        delete popup.data();
}
