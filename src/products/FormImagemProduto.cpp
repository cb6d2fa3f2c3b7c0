/*
 * Loads an image file into a reusable frame and wraps that frame in two modal dialogs, one that
 * just shows the picture and one that chooses, clears or copies it. Both dialogs hand a path to
 * CarregarImagem, whose flag decides whether an unreadable file raises an exception or leaves a
 * warning under the empty picture. The choosing dialog keeps the path as its state and passes
 * changes through SetNomeArquivo, so that picture, warning and buttons follow it together. The
 * static entry points build the form on the stack and run it modally; Selecionar reads the outcome
 * before the form is destroyed.
 */
#include "products/FormImagemProduto.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QVBoxLayout>

namespace {

TBitBtn *Botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new TBitBtn(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    return b;
}

// Shared by the exception and the warning label. It also covers a file that exists but cannot be
// decoded, since both cases end in a null image.
QString MensagemFalta(const QString &nome)
{
    return QStringLiteral("Arquivo de imagem não encontrado: ") + nome;
}

} // namespace

// ---- TFrameImgPro ----

TFrameImgPro::TFrameImgPro(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameImgPro"));
    auto *l = new QVBoxLayout(this);
    Image1 = new TImage(this);
    Image1->SetName(QStringLiteral("Image1"));
    Image1->setMinimumSize(320, 240);
    LabelAviso = new TLabel(QString(), this);
    LabelAviso->SetName(QStringLiteral("LabelAviso"));
    l->addWidget(Image1, 1);
    l->addWidget(LabelAviso);
}

void TFrameImgPro::Limpar()
{
    Image1->Clear();
    LabelAviso->SetCaption(QString());
}

void TFrameImgPro::CarregarImagem(const QString &nomeArquivo, bool avisarFalta)
{
    // Clearing comes first, so that each way out below, the exception included, leaves neither the
    // former picture nor the former warning on show.
    Limpar();
    if (nomeArquivo.trimmed().isEmpty())
        return;
    QImageReader leitor(nomeArquivo);
    const QImage imagem = QFileInfo::exists(nomeArquivo) ? leitor.read() : QImage();
    if (imagem.isNull()) {
        if (avisarFalta)
            throw Exception(MensagemFalta(nomeArquivo));
        LabelAviso->SetCaption(MensagemFalta(nomeArquivo));
        return;
    }
    Image1->SetPicture(imagem);
}

// ---- TFormExibirImagem ----

TFormExibirImagem::TFormExibirImagem(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormExibirImagem"));
    SetCaption(QStringLiteral("Exibir Imagem"));
    auto *l = new QVBoxLayout(this);
    FrameImgPro1 = new TFrameImgPro(this);
    bbFechar = Botao(this, "bbFechar", QStringLiteral("&Fechar"));
    // The button carries the modal result itself, so this dialog needs no click handler to close.
    bbFechar->SetModalResult(mrOk);
    l->addWidget(FrameImgPro1, 1);
    l->addWidget(bbFechar, 0, Qt::AlignRight);
}

void TFormExibirImagem::Exibir(const QString &nomeArquivo)
{
    TFormExibirImagem form;
    // With `true` an unreadable file raises here and ShowModal is not reached. An empty name
    // raises nothing, so the dialog then opens without a picture.
    form.FrameImgPro1->CarregarImagem(nomeArquivo, true);
    form.ShowModal();
}

// ---- TFormSelecionarImagem ----

TFormSelecionarImagem::TFormSelecionarImagem(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormSelecionarImagem"));
    SetCaption(QStringLiteral("Selecionar Imagem"));
    auto *l = new QVBoxLayout(this);
    FrameImgPro1 = new TFrameImgPro(this);
    bbBuscar = Botao(this, "bbBuscar", QStringLiteral("&Buscar"));
    bbLimpar = Botao(this, "bbLimpar", QStringLiteral("&Limpar"));
    bbSalvar = Botao(this, "bbSalvar", QStringLiteral("&Salvar"));
    bbOK = Botao(this, "bbOK", QStringLiteral("&OK"));
    bbCancelar = Botao(this, "bbCancelar", QStringLiteral("&Cancelar"));
    auto *botoes = new QHBoxLayout;
    for (TBitBtn *b : {bbBuscar, bbLimpar, bbSalvar})
        botoes->addWidget(b);
    botoes->addStretch(1);
    botoes->addWidget(bbOK);
    botoes->addWidget(bbCancelar);
    l->addWidget(FrameImgPro1, 1);
    l->addLayout(botoes);
    bbBuscar->OnClick = {this, [this](QObject *) { Buscar(); }};
    // Forgets the path and leaves the file on disk alone. The caller sees the empty name only if
    // the user then confirms with OK.
    bbLimpar->OnClick = {this, [this](QObject *) { SetNomeArquivo(QString()); }};
    bbSalvar->OnClick = {this, [this](QObject *) { Salvar(); }};
    // The one place that sets confirmado_ to true. Closing the window by other means keeps the
    // initial false and so counts as a cancel.
    bbOK->OnClick = {this, [this](QObject *) {
                         confirmado_ = true;
                         SetModalResult(mrOk);
                     }};
    bbCancelar->OnClick = {this, [this](QObject *) {
                               confirmado_ = false;
                               SetModalResult(mrCancel);
                           }};
    AtualizaBotoes();
}

void TFormSelecionarImagem::SetNomeArquivo(const QString &nome)
{
    // The trimmed name is the one kept, so a path made of blanks counts as cleared for the buttons
    // and for the caller.
    nomeArquivo_ = nome.trimmed();
    FrameImgPro1->CarregarImagem(nomeArquivo_, false);
    AtualizaBotoes();
}

void TFormSelecionarImagem::AtualizaBotoes()
{
    bbLimpar->SetEnabled(!nomeArquivo_.isEmpty());
    // A path whose file is missing is still kept as the choice: it can be cleared, but there is
    // nothing to copy.
    bbSalvar->SetEnabled(!nomeArquivo_.isEmpty() && QFileInfo::exists(nomeArquivo_));
}

void TFormSelecionarImagem::Buscar()
{
    TFileDialogRequest pedido;
    pedido.Title = QStringLiteral("Selecionar Imagem");
    pedido.Filter = QStringLiteral("Imagens (*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp|"
                                   "Todos|*.*");
    QStringList arquivos;
    if (!Dialogs().OpenFile(pedido, arquivos) || arquivos.isEmpty())
        return;
    SetNomeArquivo(arquivos.first());
}

// A copy of the picture somewhere the user chooses.
void TFormSelecionarImagem::Salvar()
{
    // The file may have gone since the buttons were last updated, so its existence is tested again
    // at the click.
    if (!QFileInfo::exists(nomeArquivo_))
        return;
    TFileDialogRequest pedido;
    pedido.Title = QStringLiteral("Salvar Imagem");
    pedido.FileName = QFileInfo(nomeArquivo_).fileName();
    QString destino;
    if (!Dialogs().SaveFile(pedido, destino) || destino.isEmpty())
        return;
    if (QFileInfo::exists(destino))
        QFile::remove(destino);
    if (!QFile::copy(nomeArquivo_, destino))
        throw Exception(QStringLiteral("Não foi possível copiar a imagem para ") + destino);
}

bool TFormSelecionarImagem::Selecionar(const QString &atual, QString &escolhido)
{
    TFormSelecionarImagem form;
    form.SetNomeArquivo(atual);
    form.ShowModal();
    // On a cancel `escolhido` is left untouched, so the caller's value survives. A true result may
    // come with an empty name, meaning that the picture was cleared.
    if (!form.Confirmado())
        return false;
    escolhido = form.NomeArquivo();
    return true;
}
