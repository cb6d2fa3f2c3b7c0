/*
 * Shows and changes the account settings kept in two places: the single row of confconta and two
 * columns of the company's row in conf. Column tables drive the work: the constructor derives the
 * statements of confconta from them, and MontaTela creates an edit, a search button and a
 * description for each shown column and records them in Codigos. That list then serves the
 * descriptions, the buttons and the searches. Both queries hold their changes in a cache, so
 * bbAlterarClick opens them together and bbGravarClick writes them in one transaction.
 */
#include "finance/cash/FormConfConta.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormConfConta> FormConfConta;

namespace {

// The columns of confconta, in the table's order; those shown have a tab and a label.
struct TColunaConfConta
{
    // Used as field name, as statement parameter and as part of the controls' names, so it must be
    // the exact column name.
    const char *Coluna;
    const char *Aba; // nullptr: not shown (loaded and written back unchanged)
    const char *Rotulo;
    // True when the code belongs to the charge types (tc) and not to the accounts (conta); it
    // chooses the tables for the search and the description.
    bool TipoCobranca;
};

// A column added here enters the select, the insert and the update together. Within a tab, the
// controls appear in the order of this list.
const TColunaConfConta ColunasConfConta[] = {
    {"confcontafolhacontacod", nullptr, nullptr, false},
    {"confcontavalecontacod", nullptr, nullptr, false},
    {"confcontaestornocheqdev", nullptr, nullptr, false},
    {"confcontaanteciptittaxa", "Antecipação de Títulos",
     "Informe a Conta para Antecipação de Títulos:", false},
    {"cfcfolhasalariocontacod", "Folha de Pagamento", "Salário:", false},
    {"cfcfolhasalariofamcontacod", "Folha de Pagamento", "Salárrio Família", false},
    {"cfcfolhagratificacaocontacod", "Folha de Pagamento", "Gratificação", false},
    {"cfcfolhaquinqueniocontacod", "Folha de Pagamento", "Quinquênio", false},
    {"cfcfolhainsalubridadecontacod", "Folha de Pagamento", "Adicional de Insalubridade", false},
    {"cfcfolhainssempregadorcontacod", "Folha de Pagamento", "INSS", false},
    {"cfcfolhavtempregadorcontacod", "Folha de Pagamento", "Vale Transporte", false},
    {"cfcfolhavrempregadorcontacod", "Folha de Pagamento", "Vale Refeição", false},
    {"cfcfolhavaempregadorcontacod", "Folha de Pagamento", "Vale Alimentação", false},
    {"cfcfolhafgtscontacod", "Folha de Pagamento", "FGTS", false},
    {"confcontadifcxcontrcontacod", "Acerto de Caixa",
     "Informe a Conta para Acerto de Caixa:", false},
    {"confcontatransfcxcontacod", "Transferências", "Informe a Conta para Transferências:", false},
    {"confcontaboliof", "Boleto", "IOF", false},
    {"confcontaboljuros", "Boleto", "Juros / Multa / Encargos", false},
    {"confcontaboltaxa", "Boleto", "Taxa", false},
    {"confconta_tc_sobra", "Acerto de Caixa", "TC Sobra", true},
    {"confconta_tc_falta", "Acerto de Caixa", "TC Falta", true},
    {"confcontataxacartao", nullptr, nullptr, false},
    {"cfcfolhainssfuncionariocontacod", nullptr, nullptr, false},
    {"cfcfolhatccod", nullptr, nullptr, false},
};

// The company's two accounts of conf, on the tab "Acerto de Caixa".
const TColunaConfConta ColunasConf[] = {
    {"confcontadebtransfcx", "Acerto de Caixa", "Conta Debito", false},
    {"confcontacredtransfcx", "Acerto de Caixa", "Conta Crédito", false},
};

// Every tab named in the two tables above must appear here with the same text: MontaTela looks the
// page up by it and uses the result without a test for null.
const char *const AbasConfConta[] = {"Antecipação de Títulos", "Folha de Pagamento",
                                     "Acerto de Caixa", "Transferências", "Boleto"};

} // namespace

TFormConfConta::TFormConfConta(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormConfConta"));
    SetCaption(QStringLiteral("Configurações de Contas"));
    SetKeyPreview(true);
    resize(640, 480);

    // The key is put before the listed columns, since the table above does not contain it.
    QStringList colunas{QStringLiteral("confcontacod")};
    for (const TColunaConfConta &c : ColunasConfConta)
        colunas << QString::fromLatin1(c.Coluna);
    QConfConta = new TQuery(&dbvux(), this);
    QConfConta->setObjectName(QStringLiteral("QConfConta"));
    QConfConta->SQL().SetText(QStringLiteral("select ") + colunas.join(QLatin1Char(',')) +
                              QStringLiteral(" from confconta limit 1"));
    for (const QString &c : std::as_const(colunas))
        QConfConta->AddField(c, ftInteger);
    // With cached updates, Post changes just the memory; the database is reached in bbGravarClick
    // through ApplyUpdates. That is what allows two queries to be saved as one.
    QConfConta->SetCachedUpdates(true);
    UsConfConta = new TUpdateSQL(this);
    UsConfConta->setObjectName(QStringLiteral("UsConfConta"));
    QStringList valores, atribuicoes;
    // For the column confcontaboliof this adds ":confcontaboliof" to the values of the insert and
    // "confcontaboliof = :confcontaboliof" to the update. Names and values keep the same order,
    // which the insert depends on.
    for (const QString &c : std::as_const(colunas)) {
        valores << QLatin1Char(':') + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    UsConfConta->InsertSQL().SetText(QStringLiteral("insert into confconta (") +
                                     colunas.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                                     valores.join(QLatin1Char(',')) + QLatin1Char(')'));
    // The row is found by the key it had when it was read (OLD_), because the key itself is among
    // the columns being set.
    UsConfConta->ModifySQL().SetText(QStringLiteral("update confconta set ") +
                                     atribuicoes.join(QLatin1Char(',')) +
                                     QStringLiteral(" where confcontacod = :OLD_confcontacod"));
    QConfConta->SetUpdateObject(UsConfConta);
    DsConfConta = CriaFonteCadastro(this, QStringLiteral("DsConfConta"), QConfConta);
    QConfConta->OnNewRecord = {this, &TFormConfConta::QConfContaNewRecord};
    QConfConta->BeforePost = {this, &TFormConfConta::QConfContaBeforePost};
    // The message alone would not stop the deletion; Abort does, by raising the silent exception
    // that ends the operation.
    QConfConta->BeforeDelete = {this, [](TDataSet &) {
                                    MostraMensagem(QStringLiteral("Não é permitido remover esse "
                                                                  "registro!"),
                                                   MENS_ADVERTENCIA);
                                    Abort();
                                }};
    // Keeps the descriptions in step with the row, including when the query is opened.
    QConfConta->AfterScroll = {this, [this](TDataSet &) { PreencheDescricoes(); }};

    QConf = new TQuery(&dbvux(), this);
    QConf->setObjectName(QStringLiteral("QConf"));
    QConf->SQL().SetText(QStringLiteral("select confempparcod,confcontacredtransfcx,"
                                        "confcontadebtransfcx from conf where confempparcod = :0"));
    QConf->AddField(QStringLiteral("confempparcod"), ftInteger);
    QConf->AddField(QStringLiteral("confcontacredtransfcx"), ftInteger);
    QConf->AddField(QStringLiteral("confcontadebtransfcx"), ftInteger);
    QConf->SetCachedUpdates(true);
    UsConf = new TUpdateSQL(this);
    UsConf->setObjectName(QStringLiteral("UsConf"));
    // There is just an update statement: this screen changes a company's existing row in conf and
    // does not create one. bbAlterarClick agrees with this by leaving an empty QConf out of the
    // edit.
    UsConf->ModifySQL().SetText(QStringLiteral(
        "update conf set confcontacredtransfcx = :confcontacredtransfcx, confcontadebtransfcx = "
        ":confcontadebtransfcx where confempparcod = :OLD_confempparcod"));
    QConf->SetUpdateObject(UsConf);
    DsConf = CriaFonteCadastro(this, QStringLiteral("DsConf"), QConf);

    // The screen is built before the state events are connected, because DsStateChange uses the
    // buttons and the Codigos list that MontaTela creates.
    MontaTela();
    DsConfConta->OnStateChange = {this, &TFormConfConta::DsStateChange};
    DsConf->OnStateChange = {this, &TFormConfConta::DsStateChange};
}

TFormConfConta::~TFormConfConta() = default;

void TFormConfConta::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);
    // Finds a tab's layout by its caption while the controls are being placed; it is not needed
    // after this method.
    QHash<QString, QGridLayout *> grades;
    for (const char *aba : AbasConfConta) {
        auto *pagina = PageControl1->AddPage(QString::fromUtf8(aba));
        auto *grade = new QGridLayout(pagina);
        grade->setColumnStretch(1, 1);
        grades.insert(QString::fromUtf8(aba), grade);
    }
    const auto lookup = [this](QObject *s, int tipo, QString &sql) {
        RetornaSQLLookup(s, tipo, sql);
    };
    const auto adiciona = [&](const TColunaConfConta &c, TDataSource *fonte) {
        // A column without a tab gets no controls and does not enter Codigos, though it is still
        // read and saved with the row.
        if (!c.Aba)
            return;
        QGridLayout *grade = grades.value(QString::fromUtf8(c.Aba));
        QWidget *pagina = grade->parentWidget();
        TCodigoConf codigo;
        codigo.Coluna = QString::fromLatin1(c.Coluna);
        codigo.TipoCobranca = c.TipoCobranca;
        const QByteArray nome = "DBEdit_" + QByteArray(c.Coluna);
        codigo.Edit = NovoDBEdit(pagina, nome.constData(), fonte, c.Coluna, 6, 70, false);
        const QByteArray botao = "bb_" + QByteArray(c.Coluna);
        codigo.Botao =
            NovoBotaoLista(pagina, botao.constData(),
                           c.TipoCobranca ? QStringLiteral("Listagem de Tipos de Cobrança")
                                          : QStringLiteral("Listagem de Contas"));
        const QByteArray descricao = "Edit_" + QByteArray(c.Coluna) + "Des";
        codigo.Descricao = NovaDescricao(pagina, descricao.constData());
        // The first row below those in use, so each code gets its own line. The two columns of
        // conf are added last and therefore come after the others on "Acerto de Caixa".
        const int linha = grade->rowCount();
        auto *label = new TLabel(QString::fromUtf8(c.Rotulo), pagina);
        label->setBuddy(codigo.Edit);
        grade->addWidget(label, linha, 0);
        grade->addLayout(LinhaControles({codigo.Edit, codigo.Botao, codigo.Descricao}), linha, 1);
        // The search is tied to the dataset of this code's source, so that confconta and conf
        // codes each work on their own query.
        TCriadorLookup::CreateComDataSet(codigo.Edit, {codigo.Descricao}, codigo.Botao,
                                         fonte->DataSet(), lookup);
        Codigos << codigo;
    };
    for (const TColunaConfConta &c : ColunasConfConta)
        adiciona(c, DsConfConta);
    for (const TColunaConfConta &c : ColunasConf)
        adiciona(c, DsConf);
    // The empty row after the last one takes the spare height and keeps the controls at the top of
    // the tab.
    for (QGridLayout *grade : std::as_const(grades))
        grade->setRowStretch(grade->rowCount(), 1);

    auto *botoes = new QHBoxLayout;
    bbAlterar = new TBitBtn(Cliente());
    bbAlterar->setObjectName(QStringLiteral("bbAlterar"));
    bbAlterar->SetCaption(QStringLiteral("&Alterar"));
    bbGravar = new TBitBtn(Cliente());
    bbGravar->setObjectName(QStringLiteral("bbGravar"));
    bbGravar->SetCaption(QStringLiteral("&Gravar"));
    bbGravar->SetEnabled(false);
    botoes->addStretch(1);
    botoes->addWidget(bbAlterar);
    botoes->addWidget(bbGravar);
    v->addLayout(botoes);
    bbAlterar->OnClick = {this, &TFormConfConta::bbAlterarClick};
    bbGravar->OnClick = {this, &TFormConfConta::bbGravarClick};
    for (const TCodigoConf &c : std::as_const(Codigos))
        c.Botao->SetEnabled(false);
}

// Returns a pointer into Codigos, or null for a column that is not shown. It holds as long as the
// list does not grow, and MontaTela fills it once during construction.
const TFormConfConta::TCodigoConf *TFormConfConta::Codigo(const QString &coluna) const
{
    for (const TCodigoConf &c : Codigos)
        if (c.Coluna == coluna)
            return &c;
    return nullptr;
}

// Both queries are closed and opened again, so each showing reads the current data. The company is
// set before QConf opens because its statement depends on it. The final call sets the buttons even
// if no state change occurred.
void TFormConfConta::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    QConfConta->Close();
    QConfConta->Open();
    QConf->Close();
    QConf->Params()[0].SetValue(Variant(Sessao.CodigoEmpresa));
    QConf->Open();
    PageControl1->SetActivePageIndex(0);
    PreencheDescricoes();
    DsStateChange(nullptr);
}

void TFormConfConta::PreencheDescricoes()
{
    // Every description of the row in one statement: the accounts whatever their status.
    QStringList colunas, juncoes;
    QList<QWidget *> descricoes;
    int i = 0;
    // Each code adds one column and one join under its own alias, as the same table is joined many
    // times. The first gives "left join conta d0 on d0.conta_id = confcontaanteciptittaxa";
    // confconta_tc_sobra, the seventeenth, joins tc as d16. A left join keeps the row when a code
    // is empty or unknown. The controls are collected in the same order as the columns, which is
    // how they are matched.
    for (const TCodigoConf &c : std::as_const(Codigos)) {
        // The codes of conf belong to another table and are described by the second statement
        // below.
        if (c.Edit->DataSource() != DsConfConta)
            continue;
        const QString alias = QStringLiteral("d%1").arg(i++);
        if (c.TipoCobranca) {
            colunas << alias + QStringLiteral(".tcdes");
            juncoes << QStringLiteral(" left join tc %1 on %1.tccod = %2").arg(alias, c.Coluna);
        } else {
            colunas << alias + QStringLiteral(".conta_descricao");
            juncoes
                << QStringLiteral(" left join conta %1 on %1.conta_id = %2").arg(alias, c.Coluna);
        }
        descricoes << c.Descricao;
    }
    // Without a row there is nothing to join from, so the descriptions are cleared directly.
    if (QConfConta->IsEmpty()) {
        for (QWidget *d : std::as_const(descricoes))
            static_cast<TEdit *>(d)->Clear();
    } else {
        // Key 1 is the one QConfContaBeforePost gives the row. The codes are read from the
        // database, so the descriptions follow what is stored and not a change still in the cache.
        PreencheControlesSQL(QStringLiteral("select ") + colunas.join(QLatin1Char(',')) +
                                 QStringLiteral(" from confconta") + juncoes.join(QString()) +
                                 QStringLiteral(" where confcontacod = :0"),
                             Variant(1), descricoes);
    }
    // Both pointers are used without a test, so these two columns must stay in ColunasConf with a
    // tab.
    const TCodigoConf *debito = Codigo(QStringLiteral("confcontadebtransfcx"));
    const TCodigoConf *credito = Codigo(QStringLiteral("confcontacredtransfcx"));
    PreencheControlesSQL(
        QStringLiteral("select acerto_deb.conta_descricao, acerto_cred.conta_descricao from conf "
                       "left join conta acerto_deb            on acerto_deb.conta_id             = "
                       "confcontadebtransfcx left join conta acerto_cred            on "
                       "acerto_cred.conta_id             = confcontacredtransfcx where "
                       "confempparcod = :0 "),
        Variant(Sessao.CodigoEmpresa), {debito->Descricao, credito->Descricao});
}

// True if either query is open for changes, so that Escape also protects an edit in conf alone.
bool TFormConfConta::Editando() const
{
    return QConfConta->EmEdicao() || QConf->EmEdicao();
}

// The sender is not used, which lets other methods call this with null. "Alterar" and "Gravar"
// follow confconta, the main row of the screen.
void TFormConfConta::DsStateChange(QObject *)
{
    const bool editando = QConfConta->EmEdicao();
    bbAlterar->SetEnabled(QConfConta->Active() && QConfConta->State() == dsBrowse);
    bbGravar->SetEnabled(editando);
    // A search button also needs its own query in edit. For a company without a row in conf, QConf
    // stays out of the edit and the buttons of its two accounts remain disabled.
    for (const TCodigoConf &c : std::as_const(Codigos))
        c.Botao->SetEnabled(editando && c.Edit->DataSource()->DataSet()->EmEdicao());
}

void TFormConfConta::bbAlterarClick(QObject *)
{
    // No row, or one whose key is not positive, leads to a new record; otherwise the existing one
    // is edited. The first save therefore inserts and later ones update.
    if (QConfConta->IsEmpty() ||
        QConfConta->FieldByName(QStringLiteral("confcontacod")).AsInteger() <= 0)
        QConfConta->Insert();
    else
        QConfConta->Edit();
    if (!QConf->IsEmpty())
        QConf->Edit();
    DsStateChange(nullptr);
}

void TFormConfConta::QConfContaNewRecord(TDataSet &dataSet)
{
    // A provisional key, so the field is not empty while the record is being filled.
    // QConfContaBeforePost replaces it.
    dataSet.FieldByName(QStringLiteral("confcontacod")).SetAsInteger(0);
}

void TFormConfConta::QConfContaBeforePost(TDataSet &dataSet)
{
    // The required fields are checked before the key is settled. A new record then goes from the
    // provisional 0 to 1, the key PreencheDescricoes searches for; an existing record keeps its
    // own.
    VerificaCamposObrigatorios(*DsConfConta);
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("confcontacod")).SetAsInteger(1);
}

// Saves in three steps: the typed values are posted to the cache, the cache is applied inside the
// transaction, and the cache is emptied once the transaction is confirmed. A failure before the
// last step leaves the changes in memory to be corrected.
void TFormConfConta::bbGravarClick(QObject *)
{
    if (!QConfConta->EmEdicao())
        return;
    try {
        RegistraDigitado(QConfConta);
        RegistraDigitado(QConf);
        QConfConta->Post();
        if (QConf->EmEdicao())
            QConf->Post();
        // Both halves of the configuration are written together or not at all.
        {
            TEscopoTransacao transacao(this);
            if (QConfConta->UpdatesPending())
                QConfConta->ApplyUpdates();
            if (QConf->UpdatesPending())
                QConf->ApplyUpdates();
            transacao.Confirmar();
        }
        // Must come after the confirmation: clearing the pending changes earlier would lose them
        // if the transaction failed.
        QConfConta->CommitUpdates();
        QConf->CommitUpdates();
    } catch (const EAbort &) {
        // An abort carries no text of its own, so the method ends quietly, without refreshing the
        // descriptions.
        return;
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e);
        return;
    } catch (const Exception &e) {
        // Both queries return to editing before the message appears, so the user can correct the
        // values and save again.
        VoltaEdicaoAposFalha(QConfConta);
        VoltaEdicaoAposFalha(QConf);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    PreencheDescricoes();
    DsStateChange(nullptr);
}

void TFormConfConta::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // During an edit Escape means giving up the changes and not leaving the screen. The key is
    // consumed even when the answer is no; outside an edit it goes to the base class.
    if (key == VK_ESCAPE && Editando()) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes) {
            // First the row being edited is dropped, then what an earlier attempt to save may have
            // left in the cache. Doing just the first would keep those changes pending.
            for (TQuery *q : {QConfConta, QConf}) {
                if (q->EmEdicao())
                    q->Cancel();
                if (q->UpdatesPending())
                    q->CancelUpdates();
            }
            PreencheDescricoes();
            DsStateChange(nullptr);
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Identifies the code by its edit and supplies the statement: 1 for the description of a typed
// code, 2 for the listing by description. For an unknown sender or another kind, `sql` stays as it
// came.
void TFormConfConta::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    for (const TCodigoConf &c : Codigos) {
        if (c.Edit != sender)
            continue;
        if (c.TipoCobranca) {
            if (tipo == 1)
                sql = QStringLiteral("select tcdes from tc where tccod= :0 ");
            else if (tipo == 2)
                sql = QStringLiteral("select tccod,tcdes as descricao from tc where tcdes like :0 "
                                     "order by tcdes");
        } else if (tipo == 1) {
            // Accounts with status 'I' are refused here and absent from the listing, and so are
            // those with a null status, since the comparison is not true for them.
            // PreencheDescricoes has no such condition: an account already configured keeps
            // showing its name.
            sql = QStringLiteral("select conta_descricao from conta where conta_id= :0       and "
                                 "conta_status<>'I' ");
        } else if (tipo == 2) {
            // The join with the group is an inner one, so an account without a group does not
            // appear in the listing, although its typed code is still found by the statement
            // above.
            sql = QStringLiteral("select conta_id,conta_descricao as descricao        "
                                 ",conta_codigo as codigo_conta       ,gc_descricao as grupo from "
                                 "conta      join grupo_conta on conta_gc_id = gc_id where "
                                 "conta_descricao like :0       and conta_status<>'I' order by "
                                 "conta_descricao");
        }
        return;
    }
}
