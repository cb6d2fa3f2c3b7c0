/*
 * Builds one shared dialog that asks for a date or a period and starts a fiscal report, and
 * derives six small forms from it. Each form passes a definition that decides the texts, the
 * optional controls and the way the report is started. On the button, Parametros turns the session
 * and the widgets into "NAME=value" texts, which go to the Jasper viewer as a list or to the print
 * manager joined as URL parameters. The derived forms differ beyond their definition only in the
 * dates they start with.
 */
#include "fiscal/listings/FormLFPeriodo.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Label.h"

#include <QGridLayout>
#include <QHBoxLayout>

// Weak pointers that own nothing: each one is emptied by the destructor of its form, so code that
// uses one has to test it for null.
QPointer<TFormLFApICMS> FormLFApICMS;
QPointer<TFrmLFApVenCPF> FrmLFApVenCPF;
QPointer<TFormLFCredOut> FormLFCredOut;
QPointer<TFormLFRegEnt> FormLFRegEnt;
QPointer<TFormLFRegInv> FormLFRegInv;
QPointer<TFormLFRegSaiCPF> FormLFRegSaiCPF;

namespace {

QString DataParametroLF(const QDate &data)
{
    // A fixed order of year, month and day, whatever the regional settings are. An invalid date
    // gives an empty text.
    return data.toString(QStringLiteral("yyyy-MM-dd"));
}

template <typename T> void LiberaVariavelLF(QPointer<T> &variavel, T *tela)
{
    // The comparison keeps the pointer when another instance of the same form is the one
    // registered there.
    if (variavel == tela)
        variavel = nullptr;
}

// Returns the picker and hands the label back through the reference, because the form keeps both.
// The caller advances the row.
TDateTimePicker *DataLF(QWidget *pai, QGridLayout *g, int linha, const char *nome,
                        const QString &rotulo, TLabel *&label)
{
    auto *data = new TDateTimePicker(pai);
    data->SetName(QLatin1String(nome));
    label = new TLabel(rotulo, pai);
    label->SetFocusControl(data);
    g->addWidget(label, linha, 0);
    g->addWidget(data, linha, 1);
    return data;
}

} // namespace

// The derived forms pass a temporary, so definicao_ must hold its own copy: bbGerarClick reads it
// long after the constructor has ended.
TFormLFPeriodo::TFormLFPeriodo(QWidget *parent, const TDefinicaoLFPeriodo &definicao)
    : TFormBase(parent), definicao_(definicao)
{
    setObjectName(QLatin1String(definicao.Nome));
    SetCaption(definicao.Titulo);
    SetKeyPreview(true);
    auto *g = new QGridLayout(Cliente());
    int linha = 0;
    // ComboData is created only when the definition asks for it. Parametros tests the pointer to
    // decide whether P_TPDT is sent.
    if (definicao.TipoData) {
        ComboData = new TComboBox(Cliente());
        ComboData->SetName(QStringLiteral("ComboData"));
        ComboData->Items().AddStrings({QStringLiteral("Dt. Lançamento"),
                                       QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Saída")});
        ComboData->SetItemIndex(0);
        g->addWidget(new TLabel(QStringLiteral("Data"), Cliente()), linha, 0);
        g->addWidget(ComboData, linha++, 1);
    }
    DtInicio =
        DataLF(Cliente(), g, linha++, "DtInicio",
               definicao.DataUnica ? QStringLiteral("Estoque de:") : QStringLiteral("Início"),
               LabelInicio);
    // With a single date there is no DtFim, so code that serves all the forms has to test it
    // before use.
    if (!definicao.DataUnica)
        DtFim = DataLF(Cliente(), g, linha++, "DtFim", QStringLiteral("Fim"), LabelFim);
    // Read once for both fields, so that the start and the end are the same day even around
    // midnight.
    const QDate hoje = DataHoraServidor().date();
    DtInicio->SetDate(hoje);
    if (DtFim)
        DtFim->SetDate(hoje);

    auto *botoes = new QHBoxLayout;
    bbGerar = new TBitBtn(definicao.Botao, Cliente());
    bbGerar->SetName(QStringLiteral("bbGerar"));
    bbSair = new TBitBtn(QStringLiteral("&Sair"), Cliente());
    bbSair->SetName(QStringLiteral("bbSair"));
    botoes->addStretch(1);
    botoes->addWidget(bbGerar);
    botoes->addWidget(bbSair);
    g->addLayout(botoes, linha++, 0, 1, 2);
    // The counter already stands on the row after the buttons, and that empty row takes the spare
    // height.
    g->setRowStretch(linha, 1);
    g->setColumnStretch(2, 1);
    bbGerar->OnClick = [this](QObject *sender) { bbGerarClick(sender); };
    bbSair->OnClick = [this](QObject *) { Close(); };
    resize(380, definicao.TipoData ? 190 : 160);
}

QStringList TFormLFPeriodo::Parametros() const
{
    // P_USU carries the parfan text found for the user's code, not the code itself.
    QStringList p{QStringLiteral("P_EMP=") + QString::number(Sessao.CodigoEmpresa),
                  QStringLiteral("P_USU=") +
                      RetornaValorSQL(QStringLiteral("select parfan from par where parcod = :0"),
                                      Sessao.CodigoUsuario)
                          .AsString()};
    // Sends the position in the list, not the text, with 0 in place of -1 when nothing is chosen:
    // "Dt. Emissão" gives "P_TPDT=1".
    if (ComboData)
        p << QStringLiteral("P_TPDT=") + QString::number(std::max(0, ComboData->ItemIndex()));
    p << QStringLiteral("P_DTINI=") + DataParametroLF(DtInicio->Date());
    if (DtFim)
        p << QStringLiteral("P_DTFIM=") + DataParametroLF(DtFim->Date());
    return p;
}

QString TFormLFPeriodo::ParametrosGerenciador() const
{
    QString texto;
    for (const QString &p : Parametros()) {
        // Cuts at the first "=" only, so a value may contain the sign: "P_USU=A=B" gives the name
        // "P_USU" and the value "A=B".
        const qsizetype igual = p.indexOf(QLatin1Char('='));
        texto += MontaParametroURL(p.left(igual), p.mid(igual + 1));
    }
    // Removes a separator left after the last parameter; the test makes the step harmless when
    // there is none.
    if (texto.endsWith(QLatin1Char('&')))
        texto.chop(1);
    return texto;
}

void TFormLFPeriodo::bbGerarClick(QObject *)
{
    // The definition chooses the route: with a Relatorio the report opens in the viewer, without
    // one the print manager receives Operacao and the joined parameters.
    if (definicao_.Relatorio.isEmpty())
        AbreGerenciadorImpressao(definicao_.Operacao, ParametrosGerenciador());
    else
        ExecutaJasperViewer(definicao_.Relatorio, Parametros(), QStringLiteral("VIS"),
                            QStringLiteral("N"));
}

void TFormLFPeriodo::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
}

// --- the books ---------------------------------------------------------------------------------

TFormLFApICMS::TFormLFApICMS(QWidget *parent)
    : TFormLFPeriodo(parent, {"FormLFApICMS", QStringLiteral("Registro de Apuração do ICMS"),
                              QStringLiteral("&Gerar"), QString(), QStringLiteral("APURACAO_ICMS"),
                              true, false})
{
}
TFormLFApICMS::~TFormLFApICMS()
{
    LiberaVariavelLF(FormLFApICMS, this);
}

TFrmLFApVenCPF::TFrmLFApVenCPF(QWidget *parent)
    : TFormLFPeriodo(parent, {"FrmLFApVenCPF", QStringLiteral("Apuração de Venda para CPF"),
                              QStringLiteral("Imprimir"), QStringLiteral("ov_fiscal_saidas_cpf"),
                              QString(), false, false})
{
}
TFrmLFApVenCPF::~TFrmLFApVenCPF()
{
    LiberaVariavelLF(FrmLFApVenCPF, this);
}

TFormLFCredOut::TFormLFCredOut(QWidget *parent)
    : TFormLFPeriodo(parent,
                     {"FormLFCredOut", QStringLiteral("Registro de Crédito Outorgado"),
                      QStringLiteral("&Imprimir"), QStringLiteral("ov_fiscal_icms_credito_outorg"),
                      QString(), false, false})
{
}
TFormLFCredOut::~TFormLFCredOut()
{
    LiberaVariavelLF(FormLFCredOut, this);
}

// Replaces the dates of today set by the base constructor with the configured ones. The definition
// asks for a period, so DtFim exists and is used without a test.
TFormLFRegEnt::TFormLFRegEnt(QWidget *parent)
    : TFormLFPeriodo(
          parent, {"FormLFRegEnt", QStringLiteral("Registro de Entradas"), QStringLiteral("Gerar"),
                   QStringLiteral("ov_fiscal_icms_registro_entrada"), QString(), false, false})
{
    // The period kept in the company's configuration; a date it does not hold reads 01/01/1500.
    const Variant conf =
        RetornaValorSQL(QStringLiteral("select confNatLFiscais,confdtiLFiscais,confdtfLFiscais,"
                                       "confespLFiscais,confpaginaLFiscais from conf where "
                                       "confempparcod=:0"),
                        Sessao.CodigoEmpresa);
    const auto data = [&conf](int i) {
        // No array means that no configuration row was found. The date is then invalid, just like
        // one the row does not hold, and both cases end in DataNula.
        const QDate d = conf.IsArray() ? conf[i].AsDate() : QDate();
        return d.isValid() ? d : DataNula().date();
    };
    // The index is the position in the select list, counted from 0: 1 is confdtiLFiscais and 2 is
    // confdtfLFiscais. A column inserted before them would shift both.
    DtInicio->SetDate(data(1));
    DtFim->SetDate(data(2));
}
TFormLFRegEnt::~TFormLFRegEnt()
{
    LiberaVariavelLF(FormLFRegEnt, this);
}

// The last flag asks for a single date, labelled "Estoque de:". Parametros then sends P_DTINI
// without P_DTFIM.
TFormLFRegInv::TFormLFRegInv(QWidget *parent)
    : TFormLFPeriodo(parent,
                     {"FormLFRegInv", QStringLiteral("Registro de Inventário"),
                      QStringLiteral("&Imprimir"),
                      QStringLiteral("ov_fiscal_icms_registro_inventario"), QString(), false, true})
{
}
TFormLFRegInv::~TFormLFRegInv()
{
    LiberaVariavelLF(FormLFRegInv, this);
}

void TFormLFRegInv::FormShow(QObject *sender)
{
    TFormLFPeriodo::FormShow(sender);
    // Set again at each showing, so a form that is hidden and shown on a later day starts from the
    // current date rather than the one of its creation.
    DtInicio->SetDate(DataHoraServidor().date());
}

TFormLFRegSaiCPF::TFormLFRegSaiCPF(QWidget *parent)
    : TFormLFPeriodo(parent, {"FormLFRegSaiCPF", QStringLiteral("Registro de Saídas"),
                              QStringLiteral("Gerar"), QStringLiteral("ov_fiscal_icms_saida_pfpj"),
                              QString(), false, false})
{
}
TFormLFRegSaiCPF::~TFormLFRegSaiCPF()
{
    LiberaVariavelLF(FormLFRegSaiCPF, this);
}
