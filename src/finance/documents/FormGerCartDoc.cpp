#include "finance/documents/FormGerCartDoc.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "finance/cash/CarteiraTitulos.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormGerCartDoc> FormGerCartDoc;

namespace {

const QList<TColunaGradeBaixa> &ColunasCarteira()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Parceiro", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "N.Fiscal", false},
        {"docnum", "Doc/Cheque", false},
        {"docv", "Valor", false},
        {"docdescb", "Desc.B", false},
        {"docjurosb", "Juros.B", false},
        {"valor_pag", "Valor Pag", false},
        {"docdpag", "Dt.Pag", false},
        {"dias_atraso", "Dias Atraso", false},
        {"docbancod", "Cod.Banco", false},
        {"banco", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"doc_conta_id", "Cod.Conta", false},
        {"conta", "Conta", false},
        {"doctccod", "Cod.Cob", false},
        {"cobranca", "Cobrança", false},
        {"vend", "Vendedor", false},
        {"docnn", "N.Número", false},
        {"docobs", "Observação", false},
        {"docobsbol", "Obs. Boleto", false},
    };
    return colunas;
}

// The situations of the list, in its order.
const QStringList kSituacoes{QStringLiteral(" and d.docsta not in ('EX','RN','BA','DD')"),
                             QStringLiteral(" and d.docsta in ('LA')"),
                             QStringLiteral(" and d.docsta in ('AC')"),
                             QStringLiteral(" and d.docsta in ('AN')"),
                             QStringLiteral(" and d.docsta in ('DR')"),
                             QStringLiteral(" and d.docsta in ('CS')")};

} // namespace

TFormGerCartDoc::TFormGerCartDoc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormGerCartDoc"));
    SetCaption(QStringLiteral("Gerenciamento de Carteira de Documentos"));
    SetKeyPreview(true);
    resize(1100, 680);
    MontaTela();
}

TFormGerCartDoc::~TFormGerCartDoc() = default;

void TFormGerCartDoc::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Gravar"), 1);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    ToolButton3->OnClick = {this, [this](QObject *) { Seleciona(); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    tbGravar->setEnabled(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    GroupBoxEnviar = new TGroupBox(QStringLiteral("Enviar para"), Cliente());
    GroupBoxEnviar->setObjectName(QStringLiteral("GroupBoxEnviar"));
    auto *ge = new QGridLayout(GroupBoxEnviar);
    ComboCarteiras =
        TLayoutFiltros(GroupBoxEnviar, ge).Combo(0, 0, "ComboCarteiras", "Carteira", {});
    ge->setColumnStretch(2, 1);
    v->addWidget(GroupBoxEnviar);

    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros l(GroupBoxFiltro, grade);
    EditDoc = l.Edit(0, 0, "EditDoc", "Doc/Cheque");
    EditNF = l.Edit(0, 2, "EditNF", "N.Fiscal");
    l.Codigo(0, 4, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    EditTCCod->SetMaxLength(3);
    l.Codigo(1, 0, "Devedor", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditFan = l.Edit(1, 4, "EditFan", "Fantasia");
    EditFan->SetReadOnly(true);
    ComboSituacao =
        l.Combo(1, 6, "ComboSituacao", "Situação",
                {QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                 QStringLiteral("Aguardando Compensação"), QStringLiteral("Antecipados"),
                 QStringLiteral("Devolvidos Reapresentáveis"), QStringLiteral("Em Custódia")});
    Editnn = l.Edit(2, 0, "Editnn", "N.Número");
    EditValor = l.Edit(2, 2, "EditValor", "Valor");
    EditObs = l.Edit(2, 4, "EditObs", "Obs.");
    EditObsBol = l.Edit(2, 6, "EditObsBol", "Obs. Boleto");
    l.Codigo(3, 0, "Carteira", "EditCart", EditCart, "EditCartDes", EditCartDes, "bbCart", bbCart);
    EditCart->SetMaxLength(3);
    RGData = new TRadioGroup(GroupBoxFiltro);
    RGData->SetName(QStringLiteral("RGData"));
    RGData->SetCaption(QStringLiteral("Data"));
    RGData->Items().Add(QStringLiteral("Dt. Lançamento"));
    RGData->Items().Add(QStringLiteral("Dt. Vencimento"));
    RGData->SetItemIndex(1);
    grade->addWidget(RGData, 3, 4, 2, 2);
    DTPIni = l.Data(4, 0, "DTPIni", "De");
    DTPFim = l.Data(4, 2, "DTPFim", "Até");
    CheckQData = l.Check(3, 6, "CheckQData", "Qualquer Data");
    grade->setColumnStretch(5, 1);
    v->addWidget(GroupBoxFiltro);

    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    DsDoc->SetAutoEdit(false);
    GradeDoc = CriaGradeDocumentosSituacao(this, Cliente(), DsDoc, ColunasCarteira(), DBGrid1);
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaContagem(); };
    v->addWidget(DBGrid1, 1);
    Prgss = new TProgressBar(Cliente());
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);
    v->addWidget(Prgss);
    LabelLegenda = NovaLegendaSituacao(Cliente());
    v->addWidget(LabelLegenda);
    StatusBar1->Panels()[1].SetText(QStringLiteral("0"));
}

void TFormGerCartDoc::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    TCriadorLookup::Create(
        EditTCCod, {EditTCDes}, bbTC,
        ConsultasLookup(QStringLiteral("select tcdes from tc where tccod=:0"),
                        QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                       "tcdes")));
    TCriadorLookup::Create(
        EditDev, {EditFan, EditDevDes}, bbDev,
        ConsultasLookup(QStringLiteral("select parfan,pardes from par where parcod=:0"),
                        QStringLiteral("select parcod as Código,parfan as Fantasia,pardes as "
                                       "Razão, parcnpjcpf as CNPJCPF from par where pardes like "
                                       ":0 order by Razão;")));
    TCriadorLookup::Create(EditCart, {EditCartDes}, bbCart,
                           ConsultasLookup(SQLCarteiraPorCodigo(), SQLListagemCarteiras()));
}

void TFormGerCartDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    SetCaption(TipoConta == QStringLiteral("RECEBER")
                   ? QStringLiteral("Gerenciamento de carteira de contas a Receber")
                   : QStringLiteral("Gerenciamento de carteira de contas a Pagar"));
    ComboCarteiras->Items().Clear();
    const std::unique_ptr<TQuery> carteiras = AbreConsultaSQL(
        QStringLiteral("select cart_codigo,cart_descricao from carteiras order by cart_codigo"));
    for (carteiras->First(); !carteiras->Eof(); carteiras->Next())
        ComboCarteiras->Items().Add(
            carteiras->FieldByName(QStringLiteral("cart_codigo")).AsString() + u' ' +
            carteiras->FieldByName(QStringLiteral("cart_descricao")).AsString());
    ComboCarteiras->SetItemIndex(ComboCarteiras->Items().Count() > 0 ? 0 : -1);
    const QDate hoje = DataHoraServidor().date();
    DTPIni->SetDate(hoje);
    DTPFim->SetDate(hoje);
    IniciaFormulario(this);
    StatusBar1->Panels()[0].SetText(QStringLiteral("Qt Documentos selecionados:"));
}

void TFormGerCartDoc::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormGerCartDoc::Seleciona()
{
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    TFiltroSelecao filtro;
    if (!CheckQData->Checked())
        filtro.Periodo(RGData->ItemIndex() == 0 ? QStringLiteral("d.docdlan")
                                                : QStringLiteral("d.docdvenc"),
                       DTPIni->Date(), DTPFim->Date());
    filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCod->Text());
    filtro.Codigo(QStringLiteral("d.doc_cart_codigo"), EditCart->Text());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditDev->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text());
    filtro.Contem(QStringLiteral("d.doc_notafiscal"), EditNF->Text());
    filtro.Contem(QStringLiteral("d.docnn"), Editnn->Text());
    filtro.Contem(QStringLiteral("cast(d.docv as varchar(254))"), EditValor->Text());
    filtro.Contem(QStringLiteral("upper(d.docobs)"), EditObs->Text().toUpper());
    filtro.Contem(QStringLiteral("upper(d.docobsbol)"), EditObsBol->Text().toUpper());
    QueryDoc->Close();
    QueryDoc->SQL().SetText(
        QStringLiteral(
            "select d.docdevparcod, p.pardes, d.doccod, cast('' as varchar(1)) as \"check\", "
            "d.doctipo, d.docsta, cast(d.docdvenc as date) as docdvenc, cast(d.docv as double "
            "precision) as docv, d.docnum, d.doctccod, d.docbancod, cast(coalesce(d.docdescb, "
            "0) as double precision) as docdescb, d.doc_cart_codigo, cast(0 as double "
            "precision) as docjurosb, d.doc_notafiscal, cast(coalesce(d.docv, 0) - "
            "coalesce(d.docdescb, 0) as numeric(15,2)) as valor_pag, d.docnn, d.docsit, "
            "d.docdsit, d.docdesc, d.docjuros, cast(d.docdpag as date) as docdpag, d.docdbai, "
            "d.docag, d.doccc, cast(left(d.docobs, 254) as varchar(254)) as docobs, "
            "cast(d.docdlan as date) as docdlan, d.docdsta, d.docfunparcod, d.doc_conta_id, "
            "tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as banco, "
            "conta.conta_descricao as conta, ") +
        SQLDiasAtraso(QStringLiteral("d")) +
        QStringLiteral(
            " as dias_atraso, d.docobsbol, cast((select pardes from par where parcod = "
            "d.docrcaparcod) as varchar(254)) as vend from doc d join tc on d.doctccod = "
            "tc.tccod join conta on d.doc_conta_id = conta.conta_id left join ban on "
            "d.docbancod = ban.bancod left join par p on d.docdevparcod = p.parcod where "
            "d.doctipo in ") +
        (TipoConta == QStringLiteral("RECEBER") ? QStringLiteral("('CRC','CRO')")
                                                : QStringLiteral("('CPF','CPO')")) +
        QStringLiteral(" and d.docempparcod = :empresa and d.docdbai is null") + filtro.SQL() +
        kSituacoes.value(ComboSituacao->ItemIndex(), kSituacoes.first()) +
        QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    QueryDoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(*QueryDoc);
    QueryDoc->Open();
    RotulaCamposBaixa(*QueryDoc, ColunasCarteira());
    for (const char *campo : {"docv", "docdescb", "docjurosb", "valor_pag"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("doccod")), 1);
    GradeDoc->ZerarTotais();
    QueryDoc->First();
    tbGravar->setEnabled(!QueryDoc->IsEmpty());
}

void TFormGerCartDoc::AtualizaContagem()
{
    const TCatalogoCampo totais(GradeDoc->Totais());
    StatusBar1->Panels()[1].SetText(QString::number(int(totais.Total(QStringLiteral("doccod")))));
}

void TFormGerCartDoc::DBGrid1DblClick(QObject *)
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    if (QueryDoc->FieldByName(QStringLiteral("doc_conta_id")).IsNull()) {
        MostraMensagem(QStringLiteral("Esse documento não possui uma conta."), MENS_ADVERTENCIA);
        return;
    }
    GradeDoc->InverterMarcacao();
}

void TFormGerCartDoc::DBGrid1TitleClick(TColumn *coluna)
{
    CliqueTituloComProgresso(*GradeDoc, *QueryDoc, Prgss, coluna);
}

bool TFormGerCartDoc::VerificaCarteiraDestino()
{
    if (ComboCarteiras->ItemIndex() >= 0 && ExtraiCodigoTexto(ComboCarteiras->Text()).toInt() > 0)
        return true;
    MostraMensagem(QStringLiteral("Selecione uma Carteira Destino para os documentos "
                                  "selecionados."),
                   MENS_INFORMACAO);
    return false;
}

void TFormGerCartDoc::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    QList<int> documentos;
    PercorreMarcados(*GradeDoc, [&documentos](TDataSet &d) {
        documentos << d.FieldByName(QStringLiteral("doccod")).AsInteger();
    });
    if (documentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_INFORMACAO);
        return;
    }
    if (!VerificaCarteiraDestino())
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja enviar esses documentos para esse "
                                      "tipo de carteira?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // A refusal writes nothing and reaches the application's handler.
    MoveDocumentosCarteira(documentos, ExtraiCodigoTexto(ComboCarteiras->Text()).toInt());
    Seleciona();
}

TFormGerCartDoc *AbreGerenciaCarteira(const QString &tipoConta)
{
    const QString tipo =
        tipoConta == QStringLiteral("PAGAR") ? QStringLiteral("PAGAR") : QStringLiteral("RECEBER");
    return MostrarForm<TFormGerCartDoc>(FormGerCartDoc,
                                        [tipo](TFormGerCartDoc *tela) { tela->TipoConta = tipo; });
}
