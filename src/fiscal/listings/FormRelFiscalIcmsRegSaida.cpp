/*
 * Collects the filters of a report on one screen and sends them to the viewer as named parameters.
 * The constructor builds the rows from top to bottom, connects the company lookup and fills in the
 * server's date and the session's company, so the request can be made at once. Relatorio only
 * reads the controls and builds the request, and tbImprimirClick generates it in the chosen
 * format. The positions of the radio items are part of the contract with the report, since indexes
 * and not texts are sent.
 */
#include "fiscal/listings/FormRelFiscalIcmsRegSaida.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/Login.h"

#include <QGridLayout>

QPointer<TFormRelFiscalIcmsRegSaida> FormRelFiscalIcmsRegSaida;

namespace {

// Gives the name for one company code, the parameter :0. It serves both the lookup and the initial
// fill of the name; the inner join leaves out codes in par that have no row in emp.
const QString SQLEmpresaRegSaida = QStringLiteral(
    "select pardes as Descrição from emp join par on parcod = empparcod where parcod =:0 ");

} // namespace

TFormRelFiscalIcmsRegSaida::TFormRelFiscalIcmsRegSaida(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormRelFiscalIcmsRegSaida"),
                    QStringLiteral("Fiscal - Relação de Registros de Saída ICMS"), 620, 480)
{
    BarraConsulta({{&tbImprimir, "tbImprimir", "&Imprimir"}, {&tbSair, "tbSair", "&Sair"}});
    TituloConsulta(QStringLiteral("RELAÇÃO DE REGISTROS DE SAÍDA - ICMS"));
    auto *p = new QWidget(Cliente());
    Coluna()->addWidget(p, 1);
    auto *g = new QGridLayout(p);
    TLinhasFiltro l(p, g);

    RGTipoData = GrupoOpcoesFiscal(p, "RGTipoData", QStringLiteral("Tipo de Data"),
                                   {QStringLiteral("Dt.Entrada"), QStringLiteral("Dt.Saída")});
    g->addWidget(RGTipoData, l.Linha++, 0, 1, 4);
    DtDe = new TDateTimePicker(p);
    DtDe->SetName(QStringLiteral("DtDe"));
    DtAte = new TDateTimePicker(p);
    DtAte->SetName(QStringLiteral("DtAte"));
    // The four controls of the period share one row: l.Linha is read unchanged for the first three
    // and advanced only when the last one is placed.
    l.Rotulo(QStringLiteral("De"), l.Linha, 0);
    g->addWidget(DtDe, l.Linha, 1);
    l.Rotulo(QStringLiteral("Até"), l.Linha, 2);
    g->addWidget(DtAte, l.Linha++, 3);
    EditEmpCod = l.Lookup(QStringLiteral("Empresa"), "EditEmpCod", &EditEmpDes, "EditEmpDes", 1);
    RGOrigem = GrupoOpcoesFiscal(p, "RGOrigem", QStringLiteral("Origem"),
                                 {QStringLiteral("Todos"), QStringLiteral("Estadual"),
                                  QStringLiteral("Interestadual"), QStringLiteral("Exterior")});
    g->addWidget(RGOrigem, l.Linha++, 0, 1, 4);
    RGOrdem = GrupoOpcoesFiscal(p, "RGOrdem", QStringLiteral("Ordenar por"),
                                {QStringLiteral("Natureza"), QStringLiteral("Dt.Entrada"),
                                 QStringLiteral("Nota Fiscal"), QStringLiteral("Alíq.ICMS")});
    g->addWidget(RGOrdem, l.Linha++, 0, 1, 4);
    RGFormato = FormatoRelatorioConsulta(p, "RGFormato");
    RGFormato->SetCaption(QStringLiteral("Formato"));
    g->addWidget(RGFormato, l.Linha++, 0, 1, 4);
    // After the last group l.Linha is the first free row; giving it the stretch takes up the spare
    // height and keeps the filters together at the top.
    g->setRowStretch(l.Linha, 1);
    g->setColumnStretch(3, 1);

    TCriadorLookup::Create(
        EditEmpCod, {EditEmpDes}, BotaoLookup(this, EditEmpCod),
        [](QObject *, int tipo, QString &sql) {
            // Type 1 looks up the name of a typed code; other types list companies whose name
            // matches the pattern in :0, ordered by name. Both statements take a single parameter,
            // numbered 0.
            sql = tipo == 1 ? SQLEmpresaRegSaida
                            : QStringLiteral("select parcod as Código, pardes as Descrição "
                                             "from emp join par on parcod = empparcod where "
                                             "cast(pardes as varchar(254)) like :0 order by "
                                             "pardes");
        });
    tbImprimir->OnClick = [this](QObject *sender) { tbImprimirClick(sender); };
    tbSair->OnClick = [this](QObject *) { Close(); };

    const QDate hoje = DataHoraServidor().date();
    DtDe->SetDate(hoje);
    DtAte->SetDate(hoje);
    // Code and name are written separately, since setting the code from here is not relied on to
    // bring the name.
    EditEmpCod->SetText(RetornaEmpresaVariant().AsString());
    EditEmpDes->SetText(RetornaValorSQL(SQLEmpresaRegSaida, Sessao.CodigoEmpresa).AsString());
}

TFormRelFiscalIcmsRegSaida::~TFormRelFiscalIcmsRegSaida()
{
    // Clears the global pointer before the base destructors run, and only if it still refers to
    // this instance, so that destroying one form doesn't drop the reference to another.
    if (FormRelFiscalIcmsRegSaida == this)
        FormRelFiscalIcmsRegSaida = nullptr;
}

TRelatorioVisualizador TFormRelFiscalIcmsRegSaida::Relatorio() const
{
    TRelatorioVisualizador r(QStringLiteral("ov_fiscal_icms_registro_saida"));
    r.AdicionarParametroInteiro(QStringLiteral("P_TPDT"), RGTipoData->ItemIndex() + 1);
    r.AdicionarParametroData(QStringLiteral("P_DTDE"), false, DtDe->DateTime());
    r.AdicionarParametroData(QStringLiteral("P_DTATE"), false, DtAte->DateTime());
    r.AdicionarParametro(QStringLiteral("P_EMP"), EditEmpCod->Text().trimmed());
    r.AdicionarParametroInteiro(QStringLiteral("P_ORIGEM"), RGOrigem->ItemIndex());
    r.AdicionarParametroInteiro(QStringLiteral("P_ORDEM"), RGOrdem->ItemIndex() + 1);
    return r;
}

void TFormRelFiscalIcmsRegSaida::tbImprimirClick(QObject *)
{
    // With nothing selected the index is -1, which max turns into 0, the first format. The cast
    // ties the order of the radio items to the values of TFormatoRelatorio, so the two must change
    // together.
    Relatorio().Gerar(TFormatoRelatorio(std::max(0, RGFormato->ItemIndex())));
}

void TFormRelFiscalIcmsRegSaida::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    IniciaFormulario(this);
}
