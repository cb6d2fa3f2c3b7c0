#include "finance/documents/FormImprBol.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/validation/ValidacoesTela.h"
#include "finance/documents/BoletosTexto.h"
#include "finance/documents/ListagemBoletos.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormImprBol> FormImprBol;

namespace {

constexpr int AjudaImprBol = 86;

const QList<TColunaGradeBaixa> &ColunasImprBol()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"chk", "X", false},
        {"cprpgdvenc", "Dt. Venc.", false},
        {"cprdlan", "Dt. Lanc.", false},
        {"documento", "Num. Documento", false},
        {"cprpgv", "Valor", false},
        {"cprpgcprcod", "Conta", false},
        {"cprpgcod", "Parcela", false},
        {"parcod", "Cliente", false},
        {"pardes", "Descrição", false},
        {"parcnpjcpf", "CNPJ - CPF", false},
        {"cliruacob", "RUA", false},
        {"clibaicob", "Bairro", false},
        {"clicepcob", "CEP", false},
        {"mundes", "Município", false},
        {"munufsigla", "UF", false},
        {"tcban", "Banco", false},
        {"parierg", "Inscrição", false},
        {"nfpvcarcod", "Carregamento", false},
        {"nfrcaparcod", "RCA", false},
    };
    return colunas;
}

// The payer's columns of a slip row, from the party `c` and its collection address.
const QString PagadorImprBol = QStringLiteral(
    "c.parcod, c.pardes, c.parcnpjcpf, cli.cliruacob, cli.clibaicob, cli.clicepcob, mun.mundes, "
    "mun.munufsigla, tc.tcban, cast('X' as varchar(1)) as chk, c.parierg, nf.nfpvcarcod, "
    "nf.nfrcaparcod, rca.parfan as apelido ");

QString JuncoesPagadorImprBol(const QString &pagador)
{
    return QStringLiteral("join par c on c.parcod = ") + pagador +
           QStringLiteral(" left join cli on cli.cliparcod = c.parcod left join mun on mun.muncod "
                          "= cli.climuncodcob left join par rca on rca.parcod = nf.nfrcaparcod ");
}

// The invoices' open slip instalments, or (efetivada) the documents the invoices became; the
// joins `extra` before the conditions.
QString OrigemImprBol(bool efetivada, const QString &extra)
{
    if (efetivada)
        return QStringLiteral(
                   " from nf join doc on doc.doc_notafiscal = nf.nfnum::text and "
                   "doc.docempparcod = nf.nfempparcod and doc.docdevparcod = nf.nfparcod and "
                   "doc.docsta not in ('EX','RN') join tc "
                   "on tc.tctdoc = 'BO' and doc.doctccod = tc.tccod ") +
               extra + QStringLiteral("where true");
    return QStringLiteral(
               " from nf join cpr on cpr.cprdocnum = nf.nfnum and cpr.cprdocserie = nf.nfserie "
               "and cpr.cprparcod = nf.nfparcod and cpr.cprempparcod = nf.nfempparcod join cprpg "
               "on cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = cpr.cprempparcod "
               "and coalesce(cprpg.cprpgsta, '') not in ('D','X') join tc on tc.tctdoc = 'BO' and "
               "cprpg.cprpgtccod = tc.tccod ") +
           extra + QStringLiteral("where true");
}

} // namespace

TFormImprBol::TFormImprBol(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormImprBol"));
    SetCaption(QStringLiteral("Imprimir Boletos"));
    SetKeyPreview(true);
    resize(1100, 690);
    MontaTela();
    OnCreate = {this, &TFormImprBol::FormCreate};
    OnShow = {this, &TFormImprBol::FormShow};
    OnKeyPress = {this, &TFormImprBol::FormKeyPress};
    OnKeyDown = {this, &TFormImprBol::FormKeyDown};
    OnClose = {this, &TFormImprBol::FormClose};
    OnCloseQuery = {this, &TFormImprBol::FormCloseQuery};
    OnDestroy = {this, &TFormImprBol::FormDestroy};
    OnPaint = {this, &TFormImprBol::FormPaint};
}

TFormImprBol::~TFormImprBol() = default;

void TFormImprBol::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    tbListagem = AdicionaBotao(ToolBar1, QStringLiteral("tbListagem"), QStringLiteral("&Listagem"),
                               QStringLiteral("Listagem"), 4);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    v->addWidget(CriaPainelTitulo(this, QStringLiteral("Boletos")));
    ToolButton3->OnClick = {this, &TFormImprBol::ToolButton3Click};
    tbImprimir->OnClick = {this, &TFormImprBol::tbImprimirClick};
    tbListagem->OnClick = {this, &TFormImprBol::tbListagemClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaImprBol); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    tbImprimir->setEnabled(false);
    tbListagem->setEnabled(false);

    GroupBoxFiltros = new TGroupBox(QStringLiteral("Filtros"), this);
    GroupBoxFiltros->SetName(QStringLiteral("GroupBoxFiltros"));
    auto *grade = new QGridLayout(GroupBoxFiltros);
    TLayoutFiltros l(GroupBoxFiltros, grade);
    EditCar =
        CodigoCarregamentoBoletos(GroupBoxFiltros, grade, 0, 0, "Código do Carregamento", bbCar);
    EditCarData = l.Edit(0, 4, "EditCarData", "Data do Carregamento");
    EditCarValor = l.Edit(0, 6, "EditCarValor", "Valor");
    EditCarSta = l.Edit(1, 0, "EditCarSta", "Status");
    EditCarQtde = l.Edit(1, 4, "EditCarQtde", "Qtde. Pedidos");
    for (TEdit *e : {EditCarData, EditCarValor, EditCarSta, EditCarQtde}) {
        e->SetReadOnly(true);
        e->SetColor(clInfoBk);
    }
    RGEfet = new TRadioGroup(GroupBoxFiltros);
    RGEfet->SetName(QStringLiteral("RGEfet"));
    RGEfet->SetCaption(QStringLiteral("Efetivada"));
    RGEfet->Items().Add(QStringLiteral("Não"));
    RGEfet->Items().Add(QStringLiteral("Sim"));
    RGEfet->SetItemIndex(0);
    grade->addWidget(RGEfet, 0, 8, 2, 1);
    Dti = l.Data(2, 0, "Dti", "Data");
    Dtf = l.Data(2, 2, "Dtf", "a");
    CBDataAb = l.Combo(2, 4, "CBDataAb", "", {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")});
    CBDataAb->SetItemIndex(1);
    CheckQData = l.Check(2, 6, "CheckQData", "Qualquer Data");
    CheckQData->SetChecked(true);
    EditNf = l.Edit(3, 0, "EditNf", "Nota Fiscal");
    EditValor = l.Edit(3, 4, "EditValor", "Valor");
    l.Codigo(4, 0, "Tipo Cob", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC", bbTC);
    EditTCCod->SetMaxLength(3);
    l.Codigo(4, 4, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);
    grade->setColumnStretch(9, 1);
    v->addWidget(GroupBoxFiltros);

    QTC = new TQuery(&dbvux(), this);
    QTC->setObjectName(QStringLiteral("QTC"));
    CriaListaDocumentos(this, "QBol", "DsBol", QBol, DsBol);
    DsBol->SetAutoEdit(false);
    QBol->AfterOpen = {this, [this](TDataSet &d) {
                           StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde: ") +
                                                           QString::number(d.RecordCount()));
                       }};
    QBol->AfterScroll = {this, [](TDataSet &d) {
                             if (TField *f = d.FindField(QStringLiteral("parcnpjcpf")))
                                 AplicaMascaraCPFCNPJ(*f);
                         }};
    GradeBol = CriaGradeBoletos(this, v, DsBol, ColunasImprBol(), 0, DBGrid1, StatusBar1);
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
}

void TFormImprBol::FormCreate(QObject *)
{
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    TCriadorLookup::Create(EditCar, {EditCarData, EditCarValor, EditCarSta, EditCarQtde}, bbCar,
                           sql);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCriadorLookup::Create(EditCli, {EditCliDes}, bbCli, sql);
}

void TFormImprBol::FormShow(QObject *)
{
    IniciaFormulario(this);
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormImprBol::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormImprBol::FormKeyDown(QObject *, int &key, TShiftState)
{
    TrataTeclasFormulario(DsBol, key, AjudaImprBol, nullptr, this);
}

void TFormImprBol::FormClose(QObject *, TCloseAction &action)
{
    RegistraFormFechado(ListaFormsAbertos, this);
    action = caFree;
}

void TFormImprBol::FormCloseQuery(QObject *, bool &)
{
    QBol->Close();
    QTC->Close();
}

void TFormImprBol::FormDestroy(QObject *)
{
    if (FormImprBol == this)
        FormImprBol = nullptr;
}

void TFormImprBol::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

void TFormImprBol::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditCar || sender == bbCar)
        ConsultasCarregamentoBoletos()(sender, tipo, sql);
    else if (sender == EditTCCod || sender == bbTC)
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tctdoc='BO' and tccod=:0")
                        : QStringLiteral("select tccod,tcdes from tc where tctdoc='BO' and tcdes "
                                         "like :0 order by tcdes");
    else if (sender == EditCli || sender == bbCli)
        sql = tipo == 1 ? QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                         "where parcod=:0 ")
                        : QStringLiteral("select parcod,pardes as Razão,parfan as "
                                         "Fantasia,parcnpjcpf as CNPJCPF from par join cli on "
                                         "cliparcod = parcod where pardes like :0 order by "
                                         "pardes");
}

void TFormImprBol::AplicaFiltros(TFiltroSelecao &filtro, bool efetivada) const
{
    filtro.Codigo(QStringLiteral("nf.nfempparcod"), QString::number(Sessao.CodigoEmpresa));
    filtro.Codigo(QStringLiteral("nf.nfpvcarcod"), EditCar->Text().trimmed());
    if (efetivada) {
        filtro.Codigo(QStringLiteral("doc.docdevparcod"), EditCli->Text().trimmed());
        filtro.Codigo(QStringLiteral("doc.doctccod"), EditTCCod->Text().trimmed());
        if (!CheckQData->Checked())
            filtro.Periodo(CBDataAb->ItemIndex() == 0 ? QStringLiteral("doc.docdlan")
                                                      : QStringLiteral("doc.docdvenc"),
                           Dti->Date(), Dtf->Date());
        filtro.Padrao(QStringLiteral("doc.doc_notafiscal"), EditNf->Text().trimmed());
        filtro.Contem(QStringLiteral("cast(doc.docv as varchar(254))"),
                      EditValor->Text().trimmed());
        return;
    }
    filtro.Codigo(QStringLiteral("cprpg.cprpgtccod"), EditTCCod->Text().trimmed());
    if (!CheckQData->Checked())
        filtro.Periodo(CBDataAb->ItemIndex() == 0 ? QStringLiteral("cpr.cprdlan")
                                                  : QStringLiteral("cprpg.cprpgdvenc"),
                       Dti->Date(), Dtf->Date());
    filtro.Codigo(QStringLiteral("cpr.cprdocnum"), EditNf->Text().trimmed());
    filtro.Contem(QStringLiteral("cast(cprpg.cprpgv as varchar(254))"),
                  EditValor->Text().trimmed());
    filtro.Codigo(QStringLiteral("cpr.cprparcod"), EditCli->Text().trimmed());
}

void TFormImprBol::SelecionaDocumentos()
{
    const bool efetivada = RGEfet->ItemIndex() == 1;
    TFiltroSelecao filtro;
    AplicaFiltros(filtro, efetivada);
    QTC->Close();
    QTC->SQL().SetText(QStringLiteral("select tc.tcban, tc.tcdes") +
                       OrigemImprBol(efetivada, QString()) + filtro.SQL() +
                       QStringLiteral(" group by tc.tcban, tc.tcdes, tc.tctdoc, nf.nfempparcod "
                                      "order by tc.tcban, tc.tcdes"));
    filtro.AplicaParametros(*QTC);
    AbreTabela(*QTC);

    QString colunas, pagador, ordem;
    if (efetivada) {
        colunas = QStringLiteral(
            "select doc.docdvenc as cprpgdvenc, doc.docdlan as cprdlan, cast(doc.doc_notafiscal "
            "as varchar(40)) as documento, doc.docv as cprpgv, doc.doccod as cprpgcprcod, 1 as "
            "cprpgcod, ");
        pagador = QStringLiteral("doc.docdevparcod");
        ordem = QStringLiteral(" order by c.pardes, doc.doc_notafiscal, doc.docdvenc, doc.doccod");
    } else {
        colunas = QStringLiteral(
            "select cprpg.cprpgdvenc, cpr.cprdlan, cast(substr(cpr.cprdocnum::text || '-' || "
            "coalesce(cpr.cprdocserie, '') || '/' || cprpg.cprpgcod::text, 1, 40) as varchar(40)) "
            "as documento, cprpg.cprpgv, cprpg.cprpgcprcod, cprpg.cprpgcod, ");
        pagador = QStringLiteral("cpr.cprparcod");
        ordem = QStringLiteral(" order by c.pardes, cprpg.cprpgcprcod, cprpg.cprpgdvenc, "
                               "cprpg.cprpgcod");
    }
    GradeBol->ZerarTotais();
    QBol->Close();
    QBol->SQL().SetText(colunas + PagadorImprBol +
                        OrigemImprBol(efetivada, JuncoesPagadorImprBol(pagador)) + filtro.SQL() +
                        ordem);
    filtro.AplicaParametros(*QBol);
    AbreTabela(*QBol);
    RotulaCamposBaixa(*QBol, ColunasImprBol());
    QBol->FieldByName(QStringLiteral("cprpgv")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    QBol->First();
    const bool comLinhas = !QBol->IsEmpty();
    ConfiguraGradeBoletos(DBGrid1, 0, comLinhas);
    tbImprimir->setEnabled(comLinhas);
    tbListagem->setEnabled(comLinhas);
}

void TFormImprBol::ToolButton3Click(QObject *)
{
    SelecionaDocumentos();
}

void TFormImprBol::DBGrid1DblClick(QObject *)
{
    DuploCliqueGradeBoletos(GradeBol);
}

void TFormImprBol::DBGrid1TitleClick(TColumn *coluna)
{
    TituloGradeBoletos(GradeBol, 0, coluna);
}

bool TFormImprBol::CodigoFocadoExiste()
{
    const struct
    {
        TEdit *edit;
        const char *rotulo;
    } codigos[] = {{EditCar, "Carregamento"}, {EditTCCod, "Tipo Cob"}, {EditCli, "Cliente"}};
    for (const auto &c : codigos) {
        const QString codigo = c.edit->Text().trimmed();
        if (!c.edit->hasFocus() || codigo.isEmpty())
            continue;
        QString sql;
        RetornaSQL(c.edit, 1, sql);
        bool numero = false;
        const int valor = codigo.toInt(&numero);
        if (!numero || !ExisteRegistroSQL(sql, Variant(valor))) {
            MostraMensagem(QStringLiteral("Código \"") + QString::fromUtf8(c.rotulo) +
                               QStringLiteral("\" inexistente!"),
                           MENS_ADVERTENCIA);
            return false;
        }
    }
    return true;
}

bool TFormImprBol::VerificaCarregamento()
{
    const QString sta =
        RetornaValorSQL(
            QStringLiteral("Select carsta from car where carcod = :0 and carempparcod = :1"),
            VarArrayOf({Variant(EditCar->Text().trimmed().toInt()), Variant(Sessao.CodigoEmpresa)}))
            .AsString()
            .trimmed();
    if (sta == QLatin1String("EX")) {
        MostraMensagem(QStringLiteral("Este carregamento foi excluído."), MENS_ADVERTENCIA);
        return false;
    }
    if (QStringList{QStringLiteral("AT"), QStringLiteral("ET"), QStringLiteral("AE"),
                    QStringLiteral("EF")}
            .contains(sta)) {
        MostraMensagem(QStringLiteral("Este carregamento já foi expedido!"), MENS_ADVERTENCIA);
        return false;
    }
    return QTC->Active();
}

void TFormImprBol::tbImprimirClick(QObject *)
{
    if (!CodigoFocadoExiste())
        return;
    const QString carregamento = EditCar->Text().trimmed();
    if (!carregamento.isEmpty() && EditCarData->Text().isEmpty())
        CarregaControlesSQL(SQLCarregamentoBoletosPorCodigo(), Variant(carregamento.toInt()),
                            {EditCarData, EditCarValor, EditCarSta, EditCarQtde});
    if (!VerificaCarregamento())
        return;
    TImpressoraEscolhida saida;
    if (!EscolheImpressora(saida))
        return;
    const QString destino = saida.Porta;
    struct TRestauraImprBol
    {
        TFormImprBol *tela;
        ~TRestauraImprBol()
        {
            tela->EditCar->setEnabled(true);
            tela->bbCar->setEnabled(true);
            FechaAguarde();
        }
    };
    MostraAguarde(1);
    EditCar->setEnabled(false);
    bbCar->setEnabled(false);
    TRestauraImprBol restaura{this};
    ImprimeBoletosBancos(*QTC, *QBol, QStringLiteral("chk"), destino);
    QBol->First();
}

void TFormImprBol::tbListagemClick(QObject *)
{
    tbListagem->setEnabled(false);
    struct TReabilitaListBol
    {
        TFormImprBol *tela;
        ~TReabilitaListBol()
        {
            tela->tbListagem->setEnabled(tela->QBol->Active() && !tela->QBol->IsEmpty());
        }
    } reabilita{this};
    if (!QBol->Active() || QBol->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    TDMImpressao impressao;
    impressao.ExecutarProjetoRave(ProjetoListBol, {QStringLiteral("Data"), QStringLiteral("Qtde")},
                                  {DataExtensoEmpresaRave(), QString::number(QBol->RecordCount())},
                                  {{QStringLiteral("RvQBol"), QBol}});
    QBol->First();
}
