/*
 * Builds the editing screen for gate occurrences and carries a record from lookup to saved row and
 * printout. The constructor binds the edits to the data module's dataset and chains two handlers
 * to it: AposRolar refills the description boxes and the memo when the current row changes, and
 * AtualizaEstado follows the edit state. The memo and the descriptions are not data-bound, so they
 * are right only as long as these handlers and the button handlers keep them in step with the row.
 * RetornaSQL supplies the lookup queries, choosing by the suffix of the control's name. Saving
 * posts the row first, then the observation, under one transaction.
 */
#include "transport/gate/FormPortariaOcorr.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/EncadeiaEventos.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "transport/gate/DMPortariaOcorr.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFormPortariaOcorr> FormPortariaOcorr;

namespace {

QString CampoOcorr(const char *nome)
{
    return QString::fromLatin1(nome);
}

} // namespace

TFormPortariaOcorr::TFormPortariaOcorr(QWidget *parent) : TFormCRUDDataSet(parent)
{
    setObjectName(QStringLiteral("FormPortariaOcorr"));
    SetCaption(QStringLiteral("Manutenção de Ocorrências de Portaria"));
    SetKeyPreview(true);
    resize(700, 420);
    // This first call creates the data module; the edits below need the source, and the chained
    // handlers at the end dereference dm_.
    TDataSource *fonte = ObtemDataSource();

    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("OCORRÊNCIA DE PORTARIA [v17.05.03.01]");
    c.Botoes = bcEdicao;
    c.ContextoAjuda = 21;
    c.PainelCodigo = pcBarra;
    c.CampoChave = CampoOcorr("portocorrcod");
    c.CampoDescricao = CampoOcorr("portocorrdes");
    c.ObjetoExclusao = QStringLiteral("a Ocorrência de Portaria");
    // The search returns the key and then the description, the same two fields named in CampoChave
    // and CampoDescricao; :0 takes the description pattern.
    c.SQLBusca = QStringLiteral("select portocorrcod,portocorrdes from portariaocorr where "
                                "portocorrdes like :0 order by portocorrdes");
    c.CampoFocoBusca = CampoOcorr("portocorrdes");
    MontaCadastro(*this, c);
    tbImprOcorr =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImprOcorr"), QStringLiteral("&Impr.Ocorr."),
                      QStringLiteral("Imprimir Ocorrência"), 8);

    auto *layout = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    TabSheetOcorrencia = PageControl1->AddPage(QStringLiteral("Ocorrências de Portaria"));
    QWidget *p = TabSheetOcorrencia;
    auto *g = new QGridLayout(p);
    // Current grid row: the label goes in at l and the control beside it at l++, so the increment
    // must stay on the second call.
    int l = 0;
    DBEditDescricao = NovoDBEdit(p, "DBEditDescricao", fonte, "portocorrdes", 254, 420);
    g->addWidget(new TLabel(QStringLiteral("Descrição"), p), l, 0);
    g->addWidget(DBEditDescricao, l++, 1);
    const TSQLLookupEvent sql = &TFormPortariaOcorr::RetornaSQL;
    // Builds one lookup row: code edit, list button and description box. The pointers are taken by
    // reference because the members are assigned here. Button and description get a prefix on the
    // edit's name (DBEditVeiculo gives bbDBEditVeiculo and DesDBEditVeiculo), which keeps the
    // suffix that RetornaSQL tests.
    auto lookup = [&](const QString &rotulo, const char *nome, const char *campo, TDBEdit *&codigo,
                      TEdit *&descricao, TSpeedButton *&botao, QList<QWidget *> extras = {}) {
        codigo = NovoDBEdit(p, nome, fonte, campo, 0, 70, false);
        botao =
            NovoBotaoLista(p, (QByteArray("bb") + nome).constData(), QStringLiteral("Listagem"));
        descricao = NovaDescricao(p, (QByteArray("Des") + nome).constData());
        TCriadorLookup::Create(codigo, QList<QWidget *>{descricao} + extras, botao, sql);
        g->addWidget(new TLabel(rotulo, p), l, 0);
        g->addLayout(LinhaControles({codigo, botao, descricao}), l++, 1);
    };
    lookup(QStringLiteral("Veículo"), "DBEditVeiculo", "portocorrveicod", DBEditVeiculo,
           EditVeiculoDes, bbVeiculo);
    lookup(QStringLiteral("Motorista"), "DBEditMotorista", "portocorrmotparcod", DBEditMotorista,
           EditMotoristaDes, bbMotorista);
    lookup(QStringLiteral("Empresa"), "DBEditEmpresa", "portocorrempparcod", DBEditEmpresa,
           EditEmpresaDes, bbEmpresa);
    // Must exist before the service lookup is built, because it is passed as the extra target
    // after the description. That order mirrors the service list's columns: code, name, value.
    EditValorServicoLista = new TEdit(p);
    EditValorServicoLista->SetName(QStringLiteral("EditValorServicoLista"));
    EditValorServicoLista->setVisible(false);
    lookup(QStringLiteral("Serviço"), "DBEditServico", "portocorrservportcod", DBEditServico,
           EditServicoDes, bbServico, {EditValorServicoLista});
    DBEditValorServico = NovoDBEdit(p, "DBEditValorServico", fonte, "portocorrservportvl", 0, 110);
    g->addWidget(new TLabel(QStringLiteral("Valor do Serviço"), p), l, 0);
    g->addWidget(DBEditValorServico, l++, 1, Qt::AlignLeft);
    // A plain memo with no field behind it: AposRolar loads it, AtualizaEstado locks it and
    // tbGravarClick hands its text to the data module.
    MemoObs = new TMemo(p);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    g->addWidget(new TLabel(QStringLiteral("Observação"), p), l, 0, Qt::AlignTop);
    g->addWidget(MemoObs, l++, 1);
    g->setColumnStretch(1, 1);
    // Seven rows were added (0 to 6), so l is 7 here and l - 1 is the memo's row, which takes the
    // spare height.
    g->setRowStretch(l - 1, 1);

    TCompCtrl::Cria(DBEditDescricao)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEditValorServico)->AceitarDecimal();

    tbNovo->OnClick = {this, &TFormPortariaOcorr::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormPortariaOcorr::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormPortariaOcorr::tbGravarClick};
    tbImprOcorr->OnClick = {this, &TFormPortariaOcorr::tbImprOcorrClick};
    // Assigned after the lookup was built, so that a click on the service button runs
    // bbServicoClick, which opens the list itself and then copies the value.
    bbServico->OnClick = {this, &TFormPortariaOcorr::bbServicoClick};

    EncadeiaAposRolar(this, dm_->QPortariaOcorr, [this](TDataSet &d) { AposRolar(d); });
    EncadeiaMudancaEstado(this, fonte, [this] { AtualizaEstado(); });
    // Sets the buttons and the memo for the initial state, without waiting for a first state
    // change.
    AtualizaEstado();
}

TFormPortariaOcorr::~TFormPortariaOcorr() = default;

// Creates the data module on the first call and returns the same source afterwards, so callers can
// come in any order. The module is given this form as its parent.
TDataSource *TFormPortariaOcorr::ObtemDataSource()
{
    if (!dm_)
        dm_ = new TDMPortariaOcorr(this);
    return dm_->DsPortariaOcorr;
}

// With tipo 1 the query finds one description by code; with tipo 2 it lists codes and descriptions
// by a description pattern. In both, :0 is the single parameter. For example, bbDBEditMotorista
// with tipo 2 gets the driver list. For another tipo, a null sender or an unknown suffix, sql is
// left as it came. Renaming a lookup control so that its ending changes disconnects it from its
// query.
void TFormPortariaOcorr::RetornaSQL(QObject *sender, int tipo, QString &sql)
{
    const QString nome = sender ? sender->objectName() : QString();
    const bool codigo = tipo == 1;
    if (tipo != 1 && tipo != 2)
        return;
    // Companies and drivers both live in par; the join with emp or mot keeps out a par record that
    // is not of the wanted kind, even when its code is typed directly.
    if (nome.endsWith(QLatin1String("Veiculo")))
        sql = codigo ? QStringLiteral("select veides as descricao from vei where veicod = :0")
                     : QStringLiteral("select veicod as codigo, veides as descricao from vei "
                                      "where veides like :0 order by veides");
    else if (nome.endsWith(QLatin1String("Empresa")))
        sql = codigo ? QStringLiteral("select pardes from par join emp on empparcod = parcod "
                                      "where empparcod = :0")
                     : QStringLiteral("select parcod as Codigo,pardes as Descrição from par join "
                                      "emp on empparcod = parcod where pardes like :0 order by "
                                      "pardes");
    else if (nome.endsWith(QLatin1String("Motorista")))
        sql = codigo ? QStringLiteral("select pardes from par join mot on motparcod = parcod "
                                      "where motparcod = :0")
                     : QStringLiteral("select parcod as codigo,pardes as nome from par join mot "
                                      "on motparcod = parcod where pardes like :0 order by pardes");
    else if (nome.endsWith(QLatin1String("Servico")))
        sql = codigo ? QStringLiteral("select servportdes from servicoportaria where servportcod "
                                      "= :0")
                     : QStringLiteral("select servportcod as codigo,servportdes as nome, "
                                      "servportvl as valor from servicoportaria where "
                                      "servportdes like :0 order by servportdes");
}

// Insert and edit are the two states that open the list buttons and the memo; any other state
// locks them.
void TFormPortariaOcorr::AtualizaEstado()
{
    const TDataSetState estado = dm_->QPortariaOcorr->State();
    const bool editando = estado == dsInsert || estado == dsEdit;
    for (TSpeedButton *b : {bbVeiculo, bbMotorista, bbEmpresa, bbServico})
        b->SetEnabled(editando);
    MemoObs->SetReadOnly(!editando);
}

void TFormPortariaOcorr::AposRolar(TDataSet &dataSet)
{
    const bool vazio = dataSet.IsEmpty();
    // One query brings both names. The left joins keep the row when the occurrence has no vehicle
    // or driver, so one missing name does not lose the other. With an empty dataset nothing is
    // queried, and the tests of vazio below keep nomes from being indexed.
    const Variant nomes =
        vazio ? Variant()
              : RetornaValorSQL(
                    QStringLiteral("Select veides,pardes from portariaocorr left join vei on "
                                   "veicod = portocorrveicod left join par on parcod = "
                                   "portocorrmotparcod where portocorrcod = :0"),
                    dataSet.FieldByName(CampoOcorr("portocorrcod")).Value());
    EditVeiculoDes->SetText(vazio ? QString() : nomes[0].AsString());
    EditMotoristaDes->SetText(vazio ? QString() : nomes[1].AsString());
    // The company needs its own query because par is already joined above for the driver.
    EditEmpresaDes->SetText(
        vazio ? QString()
              : RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                                dataSet.FieldByName(CampoOcorr("portocorrempparcod")).Value())
                    .AsString());
    // The service description comes with the dataset's own row, so no further query is needed.
    EditServicoDes->SetText(vazio ? QString()
                                  : dataSet.FieldByName(CampoOcorr("servportdes")).AsString());
    MemoObs->SetText(dm_->Observacao());
}

void TFormPortariaOcorr::tbNovoClick(QObject *)
{
    Cadastro()->Novo();
    // Written after Novo so that the value lands in the new record. The name is then fetched with
    // the same query RetornaSQL gives for a company code.
    DBEditEmpresa->Field()->SetAsInteger(Sessao.CodigoEmpresa);
    EditEmpresaDes->SetText(
        RetornaValorSQL(QStringLiteral("select pardes from par join emp on empparcod = parcod "
                                       "where empparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString());
    // Without this, text left from the previous occurrence could be saved with the new one.
    MemoObs->Clear();
}

void TFormPortariaOcorr::tbAlterarClick(QObject *)
{
    try {
        Cadastro()->Alterar();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPortariaOcorr::tbGravarClick(QObject *)
{
    TQuery *q = dm_->QPortariaOcorr;
    // Shared between the post and the recovery: PostaVoltandoAEditar receives its address, and
    // both catch blocks pass it on to VoltaEdicaoAposFalha.
    bool falhou = false;
    try {
        // Declared inside the try, so on an exception the scope ends before the catch block runs,
        // without having reached Confirmar.
        TEscopoTransacao transacao(this);
        RegistraDigitado(q);
        PostaVoltandoAEditar(q, &falhou);
        q->ApplyUpdates();
        // The text must be set before GravarAcaoObservacao, which takes no argument. Both come
        // before Confirmar, so a failure here also keeps the row from being confirmed.
        dm_->SetObservacao(MemoObs->Text());
        dm_->GravarAcaoObservacao();
        transacao.Confirmar();
    } catch (const EAbort &) {
        VoltaEdicaoAposFalha(q, &falhou);
        return;
    } catch (const Exception &e) {
        VoltaEdicaoAposFalha(q, &falhou);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Reached after the transaction was confirmed; the cached changes are dropped only now, so a
    // failed save still has them pending.
    q->CommitUpdates();
    // Saving does not move to another row, so the scroll handlers are run by hand to refresh the
    // names and the memo.
    if (q->AfterScroll)
        q->AfterScroll(*q);
}

void TFormPortariaOcorr::bbServicoClick(QObject *sender)
{
    auto *lookup = DBEditServico->findChild<TCriadorLookup *>();
    // A list closed without a choice leaves the occurrence's value as it was.
    if (!lookup || !lookup->Executar(sender))
        return;
    // The hidden edit holds the value column of the chosen row; it is copied as a number into the
    // occurrence's own field, which the clerk can still change.
    if (sender == bbServico && DBEditValorServico->Field())
        DBEditValorServico->Field()->SetAsFloat(ExtraiValor(EditValorServicoLista->Text()));
}

// Needs an open dataset with a current row, which tbImprOcorrClick checks first. Only the code is
// passed, so unsaved edits on the screen do not go to the report.
TRelatorioVisualizador TFormPortariaOcorr::RelatorioOcorrencia() const
{
    TRelatorioVisualizador r(QStringLiteral("ov_ocorrencia_portaria_duplo"));
    r.AdicionarParametroInteiro(
        QStringLiteral("P_OCORRCOD"),
        dm_->QPortariaOcorr->FieldByName(CampoOcorr("portocorrcod")).AsInteger());
    return r;
}

void TFormPortariaOcorr::tbImprOcorrClick(QObject *)
{
    TQuery *q = dm_->QPortariaOcorr;
    // The order matters: the field is read only once the dataset is known to be open and not
    // empty. A code of zero or less counts as no occurrence.
    if (!q->Active() || q->IsEmpty() ||
        q->FieldByName(CampoOcorr("portocorrcod")).AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Busque uma ocorrência!"), MENS_INFORMACAO);
        return;
    }
    RelatorioOcorrencia().Gerar(frVisualizar);
}
