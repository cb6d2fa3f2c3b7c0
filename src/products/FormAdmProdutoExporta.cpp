/*
 * Lets the user pick a folder and hands the dataset it was given to the shared export. bbLocal
 * fills the read-only EditLocal; bbExportar does nothing while that is empty, then passes a file
 * name built afresh at each click to ExportaParaArquivo. The dataset is only borrowed: dados_ is a
 * plain pointer, so it must stay valid for as long as the dialog can be used.
 */
#include "products/FormAdmProdutoExporta.h"

#include "core/data/ConsultaSQL.h"
#include "core/printing/Exportacao.h"
#include "core/system/Arquivos.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TFormAdmProdutoExporta::TFormAdmProdutoExporta(TDataSet *dados, QWidget *parent)
    : TFormBase(parent), dados_(dados)
{
    setObjectName(QStringLiteral("FormAdmProdutoExporta"));
    SetCaption(QStringLiteral("Exportar"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    resize(520, 120);

    auto *layout = new QVBoxLayout(Cliente());
    layout->addWidget(new TLabel(QStringLiteral("Local do Arquivo"), Cliente()));
    auto *linha = new QHBoxLayout;
    EditLocal = new TEdit(Cliente());
    EditLocal->SetName(QStringLiteral("EditLocal"));
    EditLocal->SetReadOnly(true);
    linha->addWidget(EditLocal, 1);
    bbLocal = new TBitBtn(Cliente());
    bbLocal->SetName(QStringLiteral("bbLocal"));
    bbLocal->SetCaption(QStringLiteral("..."));
    bbLocal->SetHint(QStringLiteral("Procurar Diretório"));
    linha->addWidget(bbLocal);
    layout->addLayout(linha);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bbExportar = new TBitBtn(Cliente());
    bbExportar->SetName(QStringLiteral("bbExportar"));
    bbExportar->SetCaption(QStringLiteral("&Exportar"));
    botoes->addWidget(bbExportar);
    layout->addLayout(botoes);

    bbLocal->OnClick = {this, &TFormAdmProdutoExporta::bbLocalClick};
    bbExportar->OnClick = {this, &TFormAdmProdutoExporta::bbExportarClick};
}

QString TFormAdmProdutoExporta::NomeBase() const
{
    // The time is written without colons, which Windows file names do not allow: 14:07:09 becomes
    // 140709. An export in a later second gets a new name.
    return EditLocal->Text().trimmed() + QStringLiteral("/Adm_Produtos_") +
           DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"));
}

void TFormAdmProdutoExporta::bbLocalClick(QObject *)
{
    SelecionaDiretorio(EditLocal);
}

void TFormAdmProdutoExporta::bbExportarClick(QObject *)
{
    if (EditLocal->Text().trimmed().isEmpty() || !dados_)
        return;
    ExportaParaArquivo(*dados_, NomeBase());
}

void TFormAdmProdutoExporta::FormClose(QObject *sender, TCloseAction &action)
{
    TFormBase::FormClose(sender, action);
    // Set after the base class has run, so that whatever action it chose is replaced.
    action = caHide;
}
