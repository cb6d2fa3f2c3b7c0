#pragma once

#include "platform/ui/Form.h"

#include <QString>
#include <QWidget>

class TBitBtn;
class TImage;
class TLabel;

// The picture of a product in a frame of its own: the retail screen's dialogs show it, and the
// sales screens embed it.
class TFrameImgPro : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameImgPro(QWidget *parent = nullptr);

    TImage *Image1;
    TLabel *LabelAviso;

    // Shows the file; an empty name clears the picture. A missing or unreadable file raises
    // with "Arquivo de imagem não encontrado: " + name when `avisarFalta`; otherwise the
    // picture is cleared and the frame's warning says so.
    void CarregarImagem(const QString &nomeArquivo, bool avisarFalta = true);
    void Limpar();
};

// "Exibir Imagem": the product's picture, modal, read only.
class TFormExibirImagem : public TForm
{
    Q_OBJECT
public:
    explicit TFormExibirImagem(QWidget *parent = nullptr);
    TFrameImgPro *FrameImgPro1;
    TBitBtn *bbFechar;

    // Shows the file modally; a missing file is reported before the dialog opens.
    static void Exibir(const QString &nomeArquivo);
};

// "Selecionar Imagem": the image file chosen for a product. NomeArquivo holds the chosen path
// ("" when cleared); Confirmado is true when closed with "&OK".
class TFormSelecionarImagem : public TForm
{
    Q_OBJECT
public:
    explicit TFormSelecionarImagem(QWidget *parent = nullptr);

    TFrameImgPro *FrameImgPro1;
    TBitBtn *bbBuscar;
    TBitBtn *bbLimpar;
    TBitBtn *bbSalvar;
    TBitBtn *bbOK;
    TBitBtn *bbCancelar;

    QString NomeArquivo() const { return nomeArquivo_; }
    // Loads the name given; a missing file leaves the picture empty with the frame's warning.
    void SetNomeArquivo(const QString &nome);
    bool Confirmado() const { return confirmado_; }

    // Opens on `atual`; true with the new name in `escolhido` when closed with "&OK".
    static bool Selecionar(const QString &atual, QString &escolhido);

private:
    void AtualizaBotoes();
    void Buscar();
    void Salvar();

    QString nomeArquivo_;
    bool confirmado_ = false;
};
