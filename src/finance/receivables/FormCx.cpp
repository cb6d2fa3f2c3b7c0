/*
 * Builds and runs the maintenance screen for the rows of cx, keyed by company and code together.
 * The constructor declares the query and its fields, configures the inherited toolbar, lays out
 * the bound controls and hooks the events last, since the handlers use those controls. A save goes
 * through QueryCxBeforePost and then the handler found on BeforePost after
 * LigaEventosTabelaSimples; the two callbacks in tabela write the first closing of a new register
 * and remove the closings of a deleted one. Moving to another row refreshes the bank's name, which
 * is not a field of QueryCx.
 */
#include "finance/receivables/FormCx.h"

#include "core/controls/CompCtrl.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMFin.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so a test for null tells whether the
// screen still exists.
QPointer<TFormCx> FormCx;

namespace {

// A small data-aware edit that takes digits only, after a label, on a row of controls.
TDBEdit *EditDigitosCx(QWidget *pai, QHBoxLayout *linha, const QString &rotulo, const char *nome,
                       TDataSource *fonte, const char *campo, int maximo, int largura)
{
    // The first edit of a row passes an empty label here because the caller puts its label in
    // column 0 of the grid instead.
    if (!rotulo.isEmpty())
        linha->addWidget(new TLabel(rotulo, pai));
    TDBEdit *e = NovoDBEdit(pai, nome, fonte, campo, maximo, largura, false);
    // The digit filter also serves text fields such as cxag and cxcc. Being text, they keep zeros
    // on the left, so 0012 stays 0012.
    TCompCtrl::Cria(e)->AceitarNumeros();
    linha->addWidget(e);
    return e;
}

} // namespace

TFormCx::TFormCx(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormCx"));
    SetCaption(QStringLiteral("Manutenção de Caixas/Bancos"));
    resize(720, 520);

    // The register is found by code and company together, :0 and :1 in that order. The delete
    // statement below and ChavesGravacao use the same pair, so a change to the key has to reach
    // all three.
    QueryCx = NovaQueryCadastro(this, QStringLiteral("QueryCx"),
                                QStringLiteral("select * from cx where cxcod = :0 and "
                                               "cxempparcod = :1"));
    NovoCampo(QueryCx, "cxcod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("00000"));
    NovoCampo(QueryCx, "cxempparcod", ftInteger, 0, QStringLiteral("Empresa"));
    // Only cxdes and cxtipo are marked as required here. The bank fields stay optional at this
    // level because they depend on the type chosen, which QueryCxBeforePost looks at.
    NovoCampo(QueryCx, "cxdes", ftString, 40, QStringLiteral("Descrição")).SetRequired(true);
    NovoCampo(QueryCx, "cxtipo", ftString, 20, QStringLiteral("Tipo de Caixa")).SetRequired(true);
    NovoCampo(QueryCx, "cxsta", ftString, 1, QStringLiteral("Situação"));
    NovoCampo(QueryCx, "cxbancod", ftInteger, 0, QStringLiteral("Banco"))
        .SetDisplayFormat(QStringLiteral("00"));
    NovoCampo(QueryCx, "cxag", ftString, 10, QStringLiteral("Agência"));
    NovoCampo(QueryCx, "cxdvag", ftInteger, 0, QStringLiteral("Dígito da Agência"));
    NovoCampo(QueryCx, "cxcc", ftString, 10, QStringLiteral("Conta Corrente"));
    NovoCampo(QueryCx, "cxdvcc", ftInteger, 0, QStringLiteral("Dígito da Conta"));
    NovoCampo(QueryCx, "cxsigla", ftString, 2, QStringLiteral("Sigla"));
    NovoCampo(QueryCx, "cxcheque", ftInteger, 0, QStringLiteral("Últ.Cheque"));
    NovoCampo(QueryCx, "cxseqret", ftInteger, 0, QStringLiteral("Sequência Cart. Normal"));
    NovoCampo(QueryCx, "cxseqretdesc", ftInteger, 0, QStringLiteral("Sequência Cart. Descontada"));
    NovoCampo(QueryCx, "cxusaseq", ftString, 1, QStringLiteral("Usa sequência de retorno"));
    NovoCampo(QueryCx, "cxcontrato", ftInteger, 0, QStringLiteral("Número Contrato"));
    NovoCampo(QueryCx, "cxusaofx", ftString, 1, QStringLiteral("Usa OFX"));
    NovoCampo(QueryCx, "cx_conta_contabil", ftString, 50, QStringLiteral("Conta Contabil"));
    NovoCampo(QueryCx, "cxcodhistcont", ftInteger, 0, QStringLiteral("Cód.Histórico Contábil"));
    // The balances are the movements' business: read, never written from here.
    NovoCampo(QueryCx, "cxsaldo", ftFloat, 0, QStringLiteral("Saldo")).SetReadOnly(true);
    NovoCampo(QueryCx, "cxmvsaldo", ftFloat, 0, QStringLiteral("Saldo Mov.")).SetReadOnly(true);
    // The OLD_ parameters carry the key as it was when the row was read, so the delete finds the
    // stored row by its stored key.
    DsCx = ConcluiQueryCadastro(this, QueryCx, UsCx, QStringLiteral("UsCx"), QStringLiteral("DsCx"),
                                QStringLiteral("delete from cx where cxcod = :OLD_cxcod and "
                                               "cxempparcod = :OLD_cxempparcod"));

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("CAIXAS/BANCOS [v24.07.18.01]");
    configuracao.Botoes = bcEdicao | bcListagem | bcSair;
    configuracao.DicaListagem = QStringLiteral("Listagem de Caixas");
    configuracao.ContextoAjuda = 63;
    configuracao.CampoChave = QStringLiteral("cxcod");
    configuracao.CampoDescricao = QStringLiteral("cxdes");
    configuracao.ObjetoExclusao = QStringLiteral("o Caixa");
    configuracao.CampoFocoBusca = QStringLiteral("cxdes");
    configuracao.TituloListagem = QStringLiteral("Caixas");
    // Like the statement in tbBuscarClick, this one has no company condition, so the listing shows
    // registers of different companies together.
    configuracao.SQLListagem = QStringLiteral("select cxcod,cxdes from cx order by cxdes");
    Configura(QueryCx, DsCx, configuracao);
    // These two handlers are assigned after Configura so that they have the last word on the
    // buttons: deletion has to pass the movement check, and the search has to colour the inactive
    // rows.
    tbExcluir->OnClick = {this, &TFormCx::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCx::tbBuscarClick};

    TabSheet1 = CriaPagina(QStringLiteral("Caixa/Banco"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEditDescricao = EditRegistro(TabSheet1, grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), DsCx, "cxdes", 40, true, false);
    TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();

    // The bank row is put together by hand because it holds three controls. Only DBEditBanCod is
    // bound to cx; EditBanDes is a plain edit, filled by the lookup and by QueryCxAfterScroll, and
    // nothing typed or shown in it is saved.
    DBEditBanCod = NovoDBEdit(TabSheet1, "DBEditBanCod", DsCx, "cxbancod", 6, 90, false);
    EditBanDes = NovaDescricao(TabSheet1, "EditBanDes");
    bbBan = NovoBotaoLista(TabSheet1, "bbBan", QStringLiteral("Listagem de Bancos"));
    auto *labelBanco = new TLabel(QStringLiteral("Banco"), TabSheet1);
    labelBanco->setBuddy(DBEditBanCod);
    grade->addWidget(labelBanco, 1, 0);
    grade->addLayout(LinhaControles({DBEditBanCod, bbBan, EditBanDes}), 1, 1);

    // Agency, account and their two check digits share one line but are four separate fields, so
    // the dash is only a label and never becomes part of a stored value.
    auto *linhaAgencia = new QHBoxLayout;
    DBEditAgencia =
        EditDigitosCx(TabSheet1, linhaAgencia, {}, "DBEditAgencia", DsCx, "cxag", 9, 110);
    DBEditDvAgencia = EditDigitosCx(TabSheet1, linhaAgencia, QStringLiteral("-"), "DBEditDvAgencia",
                                    DsCx, "cxdvag", 1, 30);
    DBEditConta = EditDigitosCx(TabSheet1, linhaAgencia, QStringLiteral("Conta Corrente"),
                                "DBEditConta", DsCx, "cxcc", 10, 120);
    DBEditDvConta = EditDigitosCx(TabSheet1, linhaAgencia, QStringLiteral("-"), "DBEditDvConta",
                                  DsCx, "cxdvcc", 1, 30);
    // The stretch at the end takes the spare width, which keeps the edits together on the left
    // when the window grows.
    linhaAgencia->addStretch(1);
    auto *labelAgencia = new TLabel(QStringLiteral("Agência"), TabSheet1);
    labelAgencia->setBuddy(DBEditAgencia);
    grade->addWidget(labelAgencia, 2, 0);
    grade->addLayout(linhaAgencia, 2, 1);

    auto *linhaSigla = new QHBoxLayout;
    DBEditSigla = EditDigitosCx(TabSheet1, linhaSigla, {}, "DBEditSigla", DsCx, "cxsigla", 2, 50);
    DBEditCheque = EditDigitosCx(TabSheet1, linhaSigla, QStringLiteral("Últ.Cheque"),
                                 "DBEditCheque", DsCx, "cxcheque", 6, 90);
    linhaSigla->addStretch(1);
    auto *labelSigla = new TLabel(QStringLiteral("Sigla"), TabSheet1);
    labelSigla->setBuddy(DBEditSigla);
    grade->addWidget(labelSigla, 3, 0);
    grade->addLayout(linhaSigla, 3, 1);

    // Captions and stored values pair up by position: the third option shows Transitório and
    // stores TRANSITORIO without the accent. QueryCxBeforePost hands the stored text to
    // ConverteTipoCaixa, so these values must stay ones that it knows.
    DBRadioGroupTipo = NovoDBRadio(
        TabSheet1, "DBRadioGroupTipo", QStringLiteral("Tipo de Caixa"), DsCx, "cxtipo",
        {QStringLiteral("Caixa"), QStringLiteral("Banco"), QStringLiteral("Transitório")},
        {QStringLiteral("CAIXA"), QStringLiteral("BANCO"), QStringLiteral("TRANSITORIO")}, 3);
    DBRadioGroupSituacao =
        NovoDBRadio(TabSheet1, "DBRadioGroupSituacao", QStringLiteral("Situação"), DsCx, "cxsta",
                    {QStringLiteral("Ativo"), QStringLiteral("Inativo")},
                    {QStringLiteral("A"), QStringLiteral("I")}, 2);
    auto *linhaTipo = new QHBoxLayout;
    // The stretch factors 3 and 2 follow the number of options, so each option gets about the same
    // width in both groups.
    linhaTipo->addWidget(DBRadioGroupTipo, 3);
    linhaTipo->addWidget(DBRadioGroupSituacao, 2);
    grade->addLayout(linhaTipo, 4, 0, 1, 2);

    GroupBoxRetorno = new TGroupBox(TabSheet1);
    GroupBoxRetorno->setObjectName(QStringLiteral("GroupBoxRetorno"));
    GroupBoxRetorno->SetCaption(QStringLiteral("Retorno"));
    // The group has a grid of its own, so its rows start again at 0 and do not clash with the rows
    // of the page's grid, where the whole group takes row 5.
    auto *retorno = new QGridLayout(GroupBoxRetorno);
    DBEditSeqRet =
        EditRegistro(GroupBoxRetorno, retorno, 0, "DBEditSeqRet",
                     QStringLiteral("Sequência Cart. Normal"), DsCx, "cxseqret", 9, false);
    DBEditSeqRetDesc =
        EditRegistro(GroupBoxRetorno, retorno, 1, "DBEditSeqRetDesc",
                     QStringLiteral("Sequência Cart. Descontada"), DsCx, "cxseqretdesc", 9, false);
    DBEditContrato = EditRegistro(GroupBoxRetorno, retorno, 2, "DBEditContrato",
                                  QStringLiteral("Número Contrato"), DsCx, "cxcontrato", 9, false);
    DBCheckBoxUsaSeq = NovoDBCheck(GroupBoxRetorno, "DBCheckBoxUsaSeq", DsCx, "cxusaseq",
                                   QStringLiteral("Usa sequência de retorno"));
    retorno->addWidget(DBCheckBoxUsaSeq, 3, 1);
    DBCheckBoxUsaOFX = NovoDBCheck(GroupBoxRetorno, "DBCheckBoxUsaOFX", DsCx, "cxusaofx",
                                   QStringLiteral("Usa OFX"));
    retorno->addWidget(DBCheckBoxUsaOFX, 4, 1);
    grade->addWidget(GroupBoxRetorno, 5, 0, 1, 2);

    DBEditContaContabil =
        EditRegistro(TabSheet1, grade, 6, "DBEditContaContabil", QStringLiteral("Conta Contabil"),
                     DsCx, "cx_conta_contabil", 50, false);
    DBEditHistContabil =
        EditRegistro(TabSheet1, grade, 7, "DBEditHistContabil",
                     QStringLiteral("Cód.Histórico Contábil"), DsCx, "cxcodhistcont", 9, false);
    DBEditHistContabil->setMaximumWidth(90);
    grade->setColumnStretch(1, 1);
    // Row 8 holds no control. Giving it the stretch sends the spare height below the last field,
    // so rows 0 to 7 stay packed at the top.
    grade->setRowStretch(8, 1);

    // The lookup gets the bank edit, its description edit and the button, so it can be created
    // only after the three exist. It also receives QueryCx, the dataset that holds cxbancod.
    TCriadorLookup::CreateComDataSet(
        DBEditBanCod, {EditBanDes}, bbBan, QueryCx,
        TCriadorSQL::Create(QStringLiteral("ban"), QStringLiteral("bancod"),
                            QStringLiteral("bandes as Descricao"), this)
            ->Callback());

    // These values tell the shared register behaviour which table, key and sequence it works on.
    // They must be complete before LigaEventosTabelaSimples receives them below.
    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("cx");
    tabela.Chave = QStringLiteral("cxcod");
    tabela.Sequencia = QStringLiteral("seq_cx");
    tabela.PrimeiroCampo = QStringLiteral("cxdes");
    tabela.ChavesGravacao = {QStringLiteral("cxempparcod"), QStringLiteral("cxcod")};
    // A new register is closed up to yesterday, in the transaction that writes it.
    tabela.AoGravar = [](TDataSet &d, bool nova) {
        // Only an insert gets the first closing. Without this test, each later edit of the
        // register would ask for that closing again.
        if (nova)
            GravaPrimeiroFechamentoCaixa(d.FieldByName(QStringLiteral("cxempparcod")).AsInteger(),
                                         d.FieldByName(QStringLiteral("cxcod")).AsInteger());
    };
    // Only a register without movements is deleted: its closing rows go with it.
    tabela.AoExcluir = [](const QHash<QString, Variant> &linha) {
        // The key comes from the row handed to the callback and not from QueryCx. The array
        // follows the placeholders: code for :0, company for :1.
        ExecutaSQL(QStringLiteral("delete from cxf where cxfcxcod = :0 and cxfcxempparcod = :1"),
                   VarArrayOf({linha.value(QStringLiteral("cxcod")),
                               linha.value(QStringLiteral("cxempparcod"))}));
    };
    LigaEventosTabelaSimples(this, QueryCx, DsCx, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    // The screen's checks come before the register behaviour (the required fields, the key).
    const TDataSetNotifyEvent antes = QueryCx->BeforePost;
    // The earlier handler is copied before the property is replaced; calling QueryCx->BeforePost
    // from inside the new handler would call itself without end. When a check in QueryCxBeforePost
    // raises, the earlier handler does not run, so a refused record goes no further.
    QueryCx->BeforePost = {this, [this, antes](TDataSet &d) {
                               QueryCxBeforePost(d);
                               antes(d);
                           }};
    // These handlers touch EditBanDes and bbBan, so they are hooked only now that the controls
    // exist.
    EncadeiaEvento(this, QueryCx->OnNewRecord, [this](TDataSet &d) { QueryCxNewRecord(d); });
    EncadeiaEvento(this, QueryCx->AfterScroll, [this](TDataSet &d) { QueryCxAfterScroll(d); });
    EncadeiaEvento(this, DsCx->OnStateChange, [this](QObject *s) { DsCxStateChange(s); });
}

// The form's controls belong to Qt parents, the page or the group box, and go with them, so
// nothing is released by hand.
TFormCx::~TFormCx() = default;

// Fills in the company of the session and the active status, so that the user does not have to.
// The code is left alone here: tabela names seq_cx as its sequence.
void TFormCx::QueryCxNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("cxempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    dataSet.FieldByName(QStringLiteral("cxsta")).SetAsString(QStringLiteral("A"));
}

void TFormCx::QueryCxBeforePost(TDataSet &dataSet)
{
    // This comes first so that the bank check below works on a record whose type is already filled
    // in.
    VerificaCamposObrigatorios(*DsCx);
    QString falta;
    // The stored text is turned into the enumerated type, and only TipoCaixaBanco switches the
    // bank rules on: BANCO gives true, CAIXA and TRANSITORIO do not.
    const bool banco =
        ConverteTipoCaixa(dataSet.FieldByName(QStringLiteral("cxtipo")).AsString()) ==
        TipoCaixaBanco;
    // The helper answers with the field at fault and leaves the message in falta; a null answer
    // means nothing is missing. The field travels in the exception so that whoever handles it
    // knows where the problem is.
    if (TField *campo = DadoBancarioFaltante(dataSet, banco, falta))
        throw TExcecaoDataSet(falta, true, campo);
    TField &cheque = dataSet.FieldByName(QStringLiteral("cxcheque"));
    // An empty cheque number is accepted. The field is an integer, so zeros on the left do not
    // count: 123456 has six characters and passes, while 001234 reads as 1234 and is refused. In
    // effect the range is 100000 to 999999.
    if (!cheque.IsNull() && cheque.AsString().length() != 6)
        throw TExcecaoDataSet(QStringLiteral("O Cheque deve ter 6 dígitos"), true, &cheque);
}

void TFormCx::QueryCxAfterScroll(TDataSet &dataSet)
{
    // Clearing first means that an empty dataset does not keep showing the bank of the row
    // displayed before.
    EditBanDes->Clear();
    if (dataSet.IsEmpty())
        return;
    // The name is read through the stored row of cx, by its full key, and not through the bank
    // code in the dataset. The inner join finds nothing for a register without a bank or for a row
    // not yet saved, and the edit then stays blank.
    EditBanDes->SetText(VarToStr(RetornaValorSQL(
        QStringLiteral("select bandes from cx      join ban on bancod = cxbancod where cxcod=:0 "
                       "      and cxempparcod=:1"),
        VarArrayOf({dataSet.FieldByName(QStringLiteral("cxcod")).Value(),
                    dataSet.FieldByName(QStringLiteral("cxempparcod")).Value()}))));
}

void TFormCx::DsCxStateChange(QObject *)
{
    // The bank list is for filling in the record, so its button works only while QueryCx is being
    // edited or inserted.
    bbBan->SetEnabled(QueryCx->EmEdicao());
}

void TFormCx::tbExcluirClick(QObject *)
{
    // Deletion starts only from a row at rest. During an insert or an edit the click does nothing,
    // so a half-typed record is not mixed up with the stored one.
    if (!QueryCx->Active() || QueryCx->IsEmpty() || QueryCx->State() != dsBrowse)
        return;
    // One movement of this code and company is enough to stop the deletion, whatever its status,
    // since the statement does not look at cxmvsta.
    if (ExisteRegistroSQL(
            QStringLiteral("select cxmv from cxmv where cxmvcxcod =:0 and "
                           "cxmvempparcod =:1  "),
            VarArrayOf({QueryCx->FieldByName(QStringLiteral("cxcod")).Value(),
                        QueryCx->FieldByName(QStringLiteral("cxempparcod")).Value()}))) {
        MostraMensagem(QStringLiteral("Esse caixa não pode ser excluído pois possui movimentos."),
                       MENS_INFORMACAO);
        return;
    }
    // Reached only for a register without movements. The shared behaviour takes over from here,
    // with the AoExcluir callback set in the constructor removing the rows of cxf.
    Cadastro()->Exclui();
}

void TFormCx::tbBuscarClick(QObject *)
{
    // Every company's registers; the inactive ones in red.
    PesquisaRegistroCores(QStringLiteral("select cxcod,cxempparcod,cxdes,cxsta from cx where "
                                         "cxdes like :0 order by cxdes"),
                          DsCx, QStringLiteral("cxsta"), false, true,
                          QueryCx->FindField(QStringLiteral("cxdes")), {clRed},
                          {QStringLiteral("I")});
}
