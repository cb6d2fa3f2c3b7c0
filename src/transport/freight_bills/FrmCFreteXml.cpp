/*
 * Builds the import window in code and passes what the user entered to TImportacaoCFrete. The
 * constructor creates the controls and wires the buttons to their handlers and the carrier lookup
 * to RetornaSQL, which supplies its queries. tbGravarClick does the work: it refuses a blank
 * carrier or path, copies the controls into a parameter struct, opens the workbook, asks for
 * confirmation and calls the import. The window writes nothing to the database itself; a failure
 * arrives as an exception and becomes a warning, with the window left open for another try.
 */
#include "transport/freight_bills/FrmCFreteXml.h"

#include "core/controls/FiltrosTecla.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Arquivos.h"
#include "platform/files/Planilha.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "transport/freight_bills/ImportacaoCFrete.h"

#include <QGridLayout>

// A QPointer turns null by itself when the window is destroyed, so it can be tested to learn
// whether an instance is open.
QPointer<TFrmCFreteXml> FrmCFreteXml;

TFrmCFreteXml::TFrmCFreteXml(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmCFreteXml"));
    SetCaption(QStringLiteral("Importar Conhecimento de Frete"));
    SetKeyPreview(true);
    resize(640, 300);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("IMPORTAR CONHECIMENTO DE FRETE"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Importar"),
                             QStringLiteral("Importa os conhecimentos da planilha"), 1);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    QWidget *p = Cliente();
    auto *g = new QGridLayout(p);
    // The labels are narrow literals with accents ("Série"), so they are decoded as UTF-8; a
    // Latin-1 conversion would garble them.
    const auto rotulo = [&](int linha, const char *texto) {
        g->addWidget(new TLabel(QString::fromUtf8(texto), p), linha, 0);
    };
    // A width of 0 sets no limit and lets the layout stretch the edit, as the path needs; a
    // positive width is a maximum in pixels.
    const auto edit = [&](const char *nome, int largura) {
        auto *e = new TEdit(p);
        e->setObjectName(QLatin1String(nome));
        if (largura > 0)
            e->setMaximumWidth(largura);
        return e;
    };
    rotulo(0, "Local do Arquivo");
    EditLocal = edit("EditLocal", 0);
    bbLocal = new TSpeedButton(p);
    bbLocal->setObjectName(QStringLiteral("bbLocal"));
    bbLocal->SetCaption(QStringLiteral("..."));
    bbLocal->OnClick = {this, [this](QObject *s) { bbLocalClick(s); }};
    g->addWidget(EditLocal, 0, 1, 1, 2);
    g->addWidget(bbLocal, 0, 3);
    rotulo(1, "Fornecedor");
    EditForn = edit("EditForn", 80);
    bbForn = new TSpeedButton(p);
    bbForn->setObjectName(QStringLiteral("bbForn"));
    bbForn->SetCaption(QStringLiteral("..."));
    EditFornDes = CriaEditDescricao(p, QStringLiteral("EditFornDes"));
    g->addWidget(EditForn, 1, 1);
    g->addWidget(EditFornDes, 1, 2);
    g->addWidget(bbForn, 1, 3);
    rotulo(2, "Série");
    EditSerie = edit("EditSerie", 60);
    // This text and the "08" below are what an untouched window imports with: tbGravarClick copies
    // the edits over the struct's own defaults, so an edit the user clears sends an empty text.
    EditSerie->SetText(QStringLiteral("U"));
    g->addWidget(EditSerie, 2, 1);
    rotulo(3, "Sub-série");
    EditSubSerie = edit("EditSubSerie", 60);
    g->addWidget(EditSubSerie, 3, 1);
    rotulo(4, "Modelo NF");
    EditModelo = edit("EditModelo", 60);
    EditModelo->SetText(QStringLiteral("08"));
    g->addWidget(EditModelo, 4, 1);
    rotulo(5, "Data de Lançamento");
    DTPLancamento = new TDateTimePicker(p);
    DTPLancamento->setObjectName(QStringLiteral("DTPLancamento"));
    // Today is the suggestion. The import uses just the month and year of this date, to find the
    // earliest date of use.
    DTPLancamento->SetDate(Date());
    g->addWidget(DTPLancamento, 5, 1);
    g->setColumnStretch(2, 1);
    g->setRowStretch(6, 1);

    // The filter sees one typed key at a time. The import trims and uppercases both values again,
    // so what is stored does not depend on it.
    for (TEdit *e : {EditSerie, EditSubSerie})
        e->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaMaiuscula(key); };
    TCriadorLookup::Create(
        EditForn, {EditFornDes}, bbForn,
        [this](QObject *s, int tipo, QString &sql) { RetornaSQL(s, tipo, sql); });
}

TFrmCFreteXml::~TFrmCFreteXml() = default;

void TFrmCFreteXml::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    // Any other sender leaves sql as it came. Kind 1 looks up one carrier by its code and returns
    // the name alone, for EditFornDes; the other kind lists code and name for a search by name.
    // Both keep to suppliers with fortforcod 'SE'.
    if (sender != EditForn && sender != bbForn)
        return;
    sql = tipo == 1 ? QStringLiteral("select pardes as fornecedor from forn join par on "
                                     "parcod=forparcod and fortforcod='SE' and forparcod =:0 ")
                    : QStringLiteral("select parcod as Código, pardes as fornecedor from forn "
                                     "join par on parcod=forparcod and fortforcod='SE' where "
                                     "pardes like :0 order by pardes");
}

void TFrmCFreteXml::bbLocalClick(QObject *)
{
    SelecionaArquivo(EditLocal, QStringLiteral("Planilhas (*.xlsx *.xls)"),
                     QStringLiteral("Selecione a planilha"));
}

void TFrmCFreteXml::tbGravarClick(QObject *)
{
    if (EditForn->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione um Fornecedor."), MENS_ADVERTENCIA);
        return;
    }
    if (EditLocal->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o arquivo a ser importado."), MENS_ADVERTENCIA);
        return;
    }
    TParametrosImportacaoCFrete parametros;
    parametros.Fornecedor = EditForn->Text().trimmed().toInt();
    parametros.Serie = EditSerie->Text();
    parametros.SubSerie = EditSubSerie->Text();
    parametros.Modelo = EditModelo->Text();
    parametros.Lancamento = DTPLancamento->Date();
    // The workbook is read, and the question asked, before anything is written.
    try {
        const TPlanilha planilha = TPlanilha::Abre(EditLocal->Text().trimmed());
        if (MostraMensagem(QStringLiteral("Tem certeza que deseja importar conhecimentos da data "
                                          "de ") +
                               parametros.Lancamento.toString(QStringLiteral("dd/MM/yyyy")) +
                               QStringLiteral("?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        TImportacaoCFrete::Importar(planilha, parametros);
    } catch (const EAbort &) {
        // Handlers are tried in order, so this one has to stay ahead of the one for Exception: an
        // abort then travels on to the caller instead of ending as a warning box.
        throw;
    } catch (const Exception &e) {
        // The message of a refused row already carries its "Linha n: " prefix. The return keeps
        // the success message from following a failure.
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    MostraMensagem(QStringLiteral("Importação realizada com sucesso"), MENS_INFORMACAO);
}
