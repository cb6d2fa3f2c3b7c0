/*
 * Edits the commission rules of one representative category, a rule being a product category and
 * company with optional payment plan and client group, plus six percentages. AbreRegras loads the
 * rules into the dataset that the grid, the entry row and the saving all share. Codes are resolved
 * by lookups whose SQL comes from RetornaSQLLookup, and resolving the company triggers
 * VerificaComissaoExistente, which may load or delete a rule already there. ConfirmaLinha
 * validates the entry row before GravaComissao posts it, and the row is then cleared for the next
 * rule.
 */
#include "salesforce/FormCRCE.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"
#include "salesforce/DMComissao.h"

#include <QGridLayout>

QPointer<TFormCRCE> FormCRCE;

namespace {

// Gives the base form its names, texts and category search. It needs the data module already
// built, because Fonte is taken from it here, before the body of the form's constructor runs.
TFormComissaoCategoria::TDefinicao DefinicaoCRCE(TDMComissao *dm)
{
    TFormComissaoCategoria::TDefinicao d;
    d.Nome = QStringLiteral("FormCRCE");
    d.Caption = QStringLiteral("Manutenção de Comissões");
    d.Banner = QStringLiteral("MANUTENÇÃO DE COMISSÕES [v21.08.18.01]");
    d.NomeCodigo = QStringLiteral("EditCatCom");
    d.SQLBusca = QStringLiteral("select crcod as Codigo,crdes as Descrição from cr where crdes "
                                "like :0 order by crdes");
    d.MensagemSemRegras = QStringLiteral("Informe ao menos uma Categoria de Comissão para o "
                                         "R.C.A.: ");
    d.AjudaNoBotao = false;
    d.Fonte = dm->DsComissao;
    return d;
}

// Formats a percentage for the refusal messages of ValidaComissao, with two decimals even for
// whole numbers, so that limit and typed value can be compared digit by digit.
QString Formata(double valor)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor);
}

// A code of an optional lookup: NULL when the edit is empty.
Variant CodigoOpcional(const TEdit *edit)
{
    // Spaces alone count as empty, and " 12 " gives 12. NULL keeps "none chosen" apart from a real
    // code, which a plain toInt could not do, since it gives 0 for empty text.
    return edit->Text().trimmed().isEmpty() ? Variant::Null()
                                            : Variant(edit->Text().trimmed().toInt());
}

} // namespace

// Delegates so that one TDMComissao exists before the base class is built: the base needs its data
// source, and the same pointer must then reach the DMComissao member.
TFormCRCE::TFormCRCE(QWidget *parent) : TFormCRCE(new TDMComissao(), parent) {}

TFormCRCE::TFormCRCE(TDMComissao *dm, QWidget *parent)
    : TFormComissaoCategoria(DefinicaoCRCE(dm), parent), DMComissao(dm)
{
    // Hands the module to Qt's parent ownership, so it is deleted together with the form and the
    // destructor has nothing to free.
    DMComissao->setParent(this);
    // A second name for the base form's category edit, not another control: both pointers lead to
    // the same object.
    EditCatCom = EditCodigoCategoria;
    // Each column is a field name, a title and a width. The description columns (cedes, plpgdes,
    // gcdes, empdes) are fields of the same dataset, which is why GravaComissao fills them along
    // with the codes.
    ColocaGrade(GradeColunas(Cliente(), "DBGridCol", DMComissao->DsComissao,
                             {{"comisscecod", "Categoria", 60},
                              {"cedes", "Descrição", 180},
                              {"comissperccom", "% Comissão", 75},
                              {"comisspercdesc", "% Desc.", 60},
                              {"comisspercinter", "% Intervalo", 70},
                              {"comisspercded", "% Dedução", 70},
                              {"comisspercmin", "% Mínimo", 65},
                              {"comisspercmax", "% Máximo", 65},
                              {"comissplpgcod", "Plano", 50},
                              {"plpgdes", "Descrição", 120},
                              {"comissgrupoclicod", "Grupo de Cliente", 95},
                              {"gcdes", "Descrição", 120},
                              {"comissgrupoclisigla", "Sigla", 50},
                              {"comissempparcod", "Empresa", 70},
                              {"empdes", "Descrição", 160}}));
    MontaEntrada();
}

TFormCRCE::~TFormCRCE() = default;

// Builds the entry row, then its lookups, then the company handlers that wrap those lookups. The
// wrapping has to come last, because it keeps the handlers found on the controls at that moment.
void TFormCRCE::MontaEntrada()
{
    auto *grupo = new TGroupBox(QString(), Cliente());
    grupo->SetName(QStringLiteral("GroupBoxComissao"));
    // Each lookup takes four columns: label, code, button, description. Two fit side by side,
    // starting at columns 0 and 4, and the sigla takes columns 8 and 9 of the first line. The
    // percentages span all ten columns below, in a grid of their own, so their widths do not
    // disturb the lookups.
    auto *grade = new QGridLayout(grupo);
    // The inputs are made in the order Tab and Enter go through them.
    const auto codigo = [&](int linha, int coluna, TLabel *&label, const char *nomeLabel,
                            const char *texto, TEdit *&e, const char *nome, TSpeedButton *&botao,
                            const char *nomeBotao, const char *dica, TEdit *&descricao,
                            const char *nomeDescricao) {
        label = RotuloEntrada(grupo, nomeLabel, texto);
        e = EditEntrada(grupo, nome, 8);
        botao = NovoBotaoLista(grupo, nomeBotao, QString::fromUtf8(dica));
        descricao = NovaDescricao(grupo, nomeDescricao);
        grade->addWidget(label, linha, coluna);
        grade->addWidget(e, linha, coluna + 1);
        grade->addWidget(botao, linha, coluna + 2);
        grade->addWidget(descricao, linha, coluna + 3);
    };
    codigo(0, 0, LabelCE, "LabelCE", "Categoria", EditCECod, "EditCECod", bbCE, "bbCE",
           "Listagem de Categorias de Comissões", EditCEDes, "EditCEDes");
    codigo(0, 4, LabelGC, "LabelGC", "Grupo de Cliente", EditGCCod, "EditGCCod", bbGC, "bbGC",
           "Listagem de Grupos de Clientes", EditGCDes, "EditGCDes");
    LabelSigla = RotuloEntrada(grupo, "LabelSigla", "Sigla");
    EditGCSigla = EditEntrada(grupo, "EditGCSigla", 10);
    grade->addWidget(LabelSigla, 0, 8);
    grade->addWidget(EditGCSigla, 0, 9);
    codigo(1, 0, LabelPlPg, "LabelPlPg", "Plano", EditPlPgCod, "EditPlPgCod", bbPlPg, "bbPlPg",
           "Listagem de Planos de Pagamento", EditPlPgDes, "EditPlPgDes");
    codigo(1, 4, LabelEmp, "LabelEmp", "Empresa", EditEmpCod, "EditEmpCod", bbEmp, "bbEmp",
           "Listagem de Empresas", EditEmpDes, "EditEmpDes");
    auto *percentuais = new QGridLayout;
    const auto percentual = [&](int coluna, TLabel *&label, const char *nomeLabel,
                                const char *texto, TEdit *&e, const char *nome) {
        label = RotuloEntrada(grupo, nomeLabel, texto);
        e = PercentualEntrada(grupo, nome);
        percentuais->addWidget(label, 0, coluna);
        percentuais->addWidget(e, 1, coluna);
    };
    percentual(0, LabelPercCom, "LabelPercCom", "% Comissão", EditPercCom, "EditPercCom");
    percentual(1, LabelPercDesc, "LabelPercDesc", "% Desconto", EditPercDesc, "EditPercDesc");
    percentual(2, LabelPercInter, "LabelPercInter", "% Intervalo", EditPercInter, "EditPercInter");
    percentual(3, LabelPercDed, "LabelPercDed", "% Dedução", EditPercDed, "EditPercDed");
    percentual(4, LabelPercMin, "LabelPercMin", "% Mínimo", EditPercMin, "EditPercMin");
    percentual(5, LabelPercMax, "LabelPercMax", "% Máximo", EditPercMax, "EditPercMax");
    grade->addLayout(percentuais, 2, 0, 1, 10);
    // Columns 3 and 7 hold the descriptions, so they take the spare width while codes and buttons
    // keep their size.
    grade->setColumnStretch(3, 1);
    grade->setColumnStretch(7, 1);
    TCompCtrl::Cria(EditGCSigla)->AceitarMaiusculas();

    // One statement source serves the four lookups; RetornaSQLLookup tells them apart by the
    // control passed to it.
    auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQLLookup(s, tipo, texto); };
    TCriadorLookup::Create(EditCECod, {EditCEDes}, bbCE, sql);
    TCriadorLookup::Create(EditGCCod, {EditGCDes}, bbGC, sql);
    TCriadorLookup::Create(EditPlPgCod, {EditPlPgDes}, bbPlPg, sql);
    lookupEmp_ = TCriadorLookup::Create(EditEmpCod, {EditEmpDes}, bbEmp, sql);

    // The company resolved (left with a new code, or chosen in its listing) asks about the
    // typed product category's rule.
    const TNotifyEvent saidaEmp = EditEmpCod->OnExit;
    // Whether the code changed is read before the lookup's own exit handler runs, as that handler
    // resolves the code and fills the description. The question follows only when there was
    // something to resolve and a description was found, so tabbing through an already resolved
    // company does not ask again, and an unknown code asks nothing.
    EditEmpCod->OnExit = {this, [this, saidaEmp](QObject *s) {
                              const bool mudou =
                                  lookupEmp_->CodigoAlterado() || EditEmpDes->Text().isEmpty();
                              saidaEmp(s);
                              if (mudou && !EditEmpDes->Text().isEmpty())
                                  VerificaComissaoExistente();
                          }};
    const TNotifyEvent listaEmp = bbEmp->OnClick;
    // Here the listing's own handler runs first, and the question follows whenever a company
    // description is present afterwards; no comparison with the earlier code is made.
    bbEmp->OnClick = {this, [this, listaEmp](QObject *s) {
                          listaEmp(s);
                          if (!EditEmpDes->Text().isEmpty())
                              VerificaComissaoExistente();
                      }};
    ColocaEntrada(grupo);
}

// Finds the statement by the control that asks, which may be the code edit or its button. For
// example, bbPlPg with kind 2 gives the payment plan listing, and EditPlPgCod with kind 1 the
// description for one code. An unknown control or another kind leaves sql empty, because it is
// cleared first.
void TFormCRCE::RetornaSQLLookup(QObject *controle, int tipo, QString &sql)
{
    struct TLookup
    {
        QObject *Edit;
        QObject *Botao;
        const char *Codigo;
        const char *Listagem;
    };
    // The texts are plain char literals with accented column aliases, so they must be read as
    // UTF-8 below. The company statements join emp, which limits the parties in par to those that
    // are companies.
    const TLookup lookups[] = {
        {EditCECod, bbCE, "select cedes from ce where cecod=:0",
         "select cecod,cedes from ce where cedes like :0 order by cedes"},
        {EditGCCod, bbGC, "select cg_descricao from cliente_grupo where cg_codigo = :0",
         "select cg_codigo as Codigo,cg_descricao as Descrição from cliente_grupo where "
         "cg_descricao like :0 order by cg_descricao"},
        {EditPlPgCod, bbPlPg, "select plpgdes from plpg where plpgcod=:0",
         "select plpgcod as Codigo,plpgdes as Descrição from plpg where plpgdes like :0 order "
         "by plpgdes"},
        {EditEmpCod, bbEmp,
         "select pardes from par join emp on empparcod = parcod where "
         "parcod=:0",
         "select parcod as Codigo,pardes as Descrição from par join emp on empparcod = parcod "
         "where pardes like :0 order by pardes"},
    };
    sql.clear();
    for (const TLookup &l : lookups) {
        if (controle != l.Edit && controle != l.Botao)
            continue;
        if (tipo == 1)
            sql = QString::fromUtf8(l.Codigo);
        else if (tipo == 2)
            sql = QString::fromUtf8(l.Listagem);
    }
}

// The order is a contract: VerificaComissaoExistente and GravaComissao pair this list by index
// with their own arrays of field names. Index 3, for example, is EditPercDed here and
// comisspercded there. A percentage added or moved here must be added or moved in both arrays, or
// values land in the wrong field.
QList<TEdit *> TFormCRCE::Percentuais() const
{
    return {EditPercCom, EditPercDesc, EditPercInter, EditPercDed, EditPercMin, EditPercMax};
}

// Lists the typed inputs in the order MontaEntrada creates them, ending with EditPercMax, which
// UltimaEntrada also returns. The descriptions are kept apart in Descricoes, since lookups fill
// them.
QList<QWidget *> TFormCRCE::Entradas() const
{
    QList<QWidget *> entradas = {EditCECod, EditGCCod, EditGCSigla, EditPlPgCod, EditEmpCod};
    for (TEdit *e : Percentuais())
        entradas << e;
    return entradas;
}

QList<QWidget *> TFormCRCE::Descricoes() const
{
    return {EditCEDes, EditGCDes, EditPlPgDes, EditEmpDes};
}

QList<QWidget *> TFormCRCE::ControlesEntrada() const
{
    return {LabelCE,      LabelGC,       LabelSigla,     LabelPlPg,    LabelEmp,
            LabelPercCom, LabelPercDesc, LabelPercInter, LabelPercDed, LabelPercMin,
            LabelPercMax, bbCE,          bbGC,           bbPlPg,       bbEmp};
}

// Loads the rules of the representative category now chosen; the later Locate calls search only
// among these rows.
void TFormCRCE::AbreRegras()
{
    DMComissao->AbreComissoes(Categoria());
}

// Looks for a loaded rule with the typed product category and lets the user alter it, delete it or
// drop the entry. An empty category or no match leaves the entry as typed. Locate also makes the
// found row current, and the copying and the deletion below both act on that current row.
void TFormCRCE::VerificaComissaoExistente()
{
    const QString categoria = EditCECod->Text().trimmed();
    // The search uses the product category alone, whereas GravaComissao looks for category and
    // company together.
    if (categoria.isEmpty() ||
        !Dados->Locate(QStringLiteral("comisscecod"), Variant(categoria.toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    // Altering copies the whole rule, company included, over what was typed. The early return
    // matters: falling through to LimpaEntrada would wipe the values just copied.
    if (resposta == QLatin1String("mrAlterar")) {
        const auto copia = [this](TEdit *edit, const char *campo) {
            edit->SetText(Dados->FieldByName(QString::fromLatin1(campo)).AsString());
        };
        // Codes and descriptions are copied together from the row, so the descriptions match
        // without running the lookups.
        copia(EditPlPgCod, "comissplpgcod");
        copia(EditPlPgDes, "plpgdes");
        copia(EditEmpCod, "comissempparcod");
        copia(EditEmpDes, "empdes");
        copia(EditGCCod, "comissgrupoclicod");
        copia(EditGCDes, "gcdes");
        copia(EditGCSigla, "comissgrupoclisigla");
        const char *campos[] = {"comissperccom", "comisspercdesc", "comisspercinter",
                                "comisspercded", "comisspercmin",  "comisspercmax"};
        const QList<TEdit *> percentuais = Percentuais();
        for (int i = 0; i < percentuais.size(); ++i)
            percentuais[i]->SetText(
                TextoPercentual(Dados->FieldByName(QString::fromLatin1(campos[i])).AsFloat()));
        LookupConcluido = true;
        if (EditPercCom->CanFocus())
            EditPercCom->SetFocus();
        return;
    }
    // Deletion is refused while the session's company has a product in this category. Refused or
    // done, the entry is cleared afterwards, as it is for any answer other than mrAlterar.
    if (resposta == QLatin1String("mrExcluir")) {
        if (ExisteRegistroSQL(QStringLiteral("select estprocod from est where estcecod= :0 and "
                                             "estempparcod = :1 limit 1"),
                              VarArrayOf({categoria.toInt(), Sessao.CodigoEmpresa})))
            MostraMensagem(QStringLiteral("Esta comissão não pode ser excluída enquanto existir "
                                          "produto que a utilize."),
                           MENS_ADVERTENCIA);
        else
            Dados->Delete();
    }
    LimpaEntrada();
    LookupConcluido = true;
    FocaPrimeiraEntrada();
}

// Checks the entry in a fixed order and stops at the first failure, with a message and the focus
// on the edit at fault. Category and company are required because they identify the rule when it
// is saved; plan and client group may stay empty.
bool TFormCRCE::ValidaComissao()
{
    // Returns false itself, so each check can warn, move the focus and leave in a single
    // statement.
    const auto recusa = [](TEdit *edit, const QString &mensagem) {
        MostraMensagem(mensagem, MENS_ADVERTENCIA);
        if (edit->CanFocus())
            edit->SetFocus();
        return false;
    };
    if (EditCECod->Text().trimmed().isEmpty())
        return recusa(EditCECod, QStringLiteral("Informe a Categoria."));
    if (EditEmpCod->Text().trimmed().isEmpty())
        return recusa(EditEmpCod, QStringLiteral("Informe a Empresa."));
    const double comissao = ValorPercentual(EditPercCom);
    const double maximo = ValorPercentual(EditPercMax);
    const double minimo = ValorPercentual(EditPercMin);
    // Both limits are inclusive: with a minimum of 2 and a maximum of 5, both 2 and 5 pass and 5.5
    // is refused. If the minimum is above the maximum, no commission passes, since each value
    // fails at least one of the two tests.
    if (comissao > maximo)
        return recusa(EditPercCom,
                      QStringLiteral("Perc. comissão informado é maior que o Perc. Máximo.\r\n"
                                     "Perc. Máximo    :") +
                          Formata(maximo) + QStringLiteral("\r\nPerc. Informado :") +
                          Formata(comissao));
    if (comissao < minimo)
        return recusa(EditPercCom,
                      QStringLiteral("Perc. comissão informado é menor que o Perc. Mínimo.\r\n"
                                     "Perc. Mínimo    :") +
                          Formata(minimo) + QStringLiteral("\r\nPerc. Informado :") +
                          Formata(comissao));
    return true;
}

// The gate before saving: GravaComissao makes no checks of its own, so it must be reached only
// after ValidaComissao has accepted the entry.
void TFormCRCE::ConfirmaLinha()
{
    if (!ValidaComissao())
        return;
    GravaComissao();
}

void TFormCRCE::GravaComissao()
{
    const int categoria = EditCECod->Text().trimmed().toInt();
    const int empresa = EditEmpCod->Text().trimmed().toInt();
    // Product category and company decide between changing and adding. If category 7 with company
    // 3 is already loaded, that row is edited, even when the typed plan or client group differs,
    // and those are overwritten; otherwise a row is appended.
    if (Dados->Locate(QStringLiteral("comisscecod;comissempparcod"),
                      VarArrayOf({categoria, empresa})))
        Dados->Edit();
    else
        Dados->Append();
    const auto campo = [this](const char *nome) -> TField & {
        return Dados->FieldByName(QString::fromLatin1(nome));
    };
    // User and server time are stamped on edits as well as on new rows, so they tell of the latest
    // save. Without a positive user code the field is NULL rather than 0.
    campo("comisscadusuparcod")
        .SetValue(Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null());
    campo("comisscadhorario").SetValue(Variant(DataHoraServidor()));
    campo("comisssta").SetAsString(QStringLiteral("A"));
    campo("comisstipo").SetAsString(QStringLiteral("RCA"));
    campo("comissempparcod").SetAsInteger(empresa);
    campo("comissplpgcod").SetValue(CodigoOpcional(EditPlPgCod));
    campo("comissgrupoclicod").SetValue(CodigoOpcional(EditGCCod));
    campo("comissgrupoclisigla").SetAsString(EditGCSigla->Text());
    // Ties the rule to the representative category open in the form; comisscecod below is the
    // product category typed in the entry row.
    campo("comisscatcomcod").SetAsInteger(Categoria());
    campo("comisscecod").SetAsInteger(categoria);
    const char *campos[] = {"comissperccom", "comisspercdesc", "comisspercinter",
                            "comisspercded", "comisspercmin",  "comisspercmax"};
    const QList<TEdit *> percentuais = Percentuais();
    for (int i = 0; i < percentuais.size(); ++i)
        campo(campos[i]).SetAsFloat(ValorPercentual(percentuais[i]));
    // The descriptions go into the row too, so the grid can show them beside the codes without the
    // rules being loaded again.
    campo("cedes").SetAsString(EditCEDes->Text());
    campo("plpgdes").SetAsString(EditPlPgDes->Text());
    campo("gcdes").SetAsString(EditGCDes->Text());
    campo("empdes").SetAsString(EditEmpDes->Text());
    // The entry is cleared only after the post, since the fields are filled from the edits; if
    // Post throws, what was typed stays in place.
    Dados->Post();
    LimpaEntrada();
    LookupConcluido = true;
    FocaPrimeiraEntrada();
}

// Brings a grid row back to the entry row, naming edits and fields in matching order. The
// percentages are not loaded here: they arrive through VerificaComissaoExistente, when the user
// leaves the company and chooses to alter.
void TFormCRCE::CarregaLinhaGrade()
{
    // The codes resolved by their lookups; the company only typed in, so that leaving it resolves
    // it and asks about the row.
    CarregaRegistroGridEdits(Fonte, {EditCECod, EditGCCod, EditGCSigla, EditPlPgCod}, true,
                             {QStringLiteral("comisscecod"), QStringLiteral("comissgrupoclicod"),
                              QStringLiteral("comissgrupoclisigla"),
                              QStringLiteral("comissplpgcod")});
    EditEmpCod->SetText(Dados->FieldByName(QStringLiteral("comissempparcod")).AsString());
    if (EditEmpCod->CanFocus())
        EditEmpCod->SetFocus();
}

// Must stay the last item of Entradas; an input added after the percentages has to be returned
// here instead.
QWidget *TFormCRCE::UltimaEntrada() const
{
    return EditPercMax;
}
