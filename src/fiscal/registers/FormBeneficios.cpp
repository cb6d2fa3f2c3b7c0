/*
 * Builds two benefit registers from one shared constructor, driven by a definition that names the
 * table, key, fields, SQL and delete checks. The definition is made first and handed to the base,
 * which creates the query and its source, the settings, the description row and the event links.
 * The derived constructor then runs, gives the base's objects its own member names and adds its
 * inputs to the grid the base left open. An input needs its field declared in the definition,
 * since the edits are bound by field name.
 */
#include "fiscal/registers/FormBeneficios.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when its form is destroyed, so a test for null is enough to tell
// whether the screen exists.
QPointer<TFormBenef> FormBenef;
QPointer<TFormBenf> FormBenf;

namespace {

constexpr int AjudaBeneficios = 38;

// A label and its data-aware edit in one row of a layout.
TDBEdit *LinhaEdit(QGridLayout *grade, int linha, QWidget *pai, TLabel *&label,
                   const char *nomeLabel, const QString &rotulo, const char *nome,
                   TDataSource *fonte, const char *campo, int maximo, int largura)
{
    // The label goes back through the reference parameter and the edit as the result, so a caller
    // can keep both in its members.
    label = new TLabel(rotulo, pai);
    label->SetName(QString::fromLatin1(nomeLabel));
    grade->addWidget(label, linha, 0);
    TDBEdit *edit = NovoDBEdit(pai, nome, fonte, campo, maximo, largura);
    // A width above 0 keeps the edit at the left of its cell. With 0 the alignment is empty, which
    // in a grid layout means that the edit fills the cell and grows with the window.
    grade->addWidget(edit, linha, 1, largura > 0 ? Qt::AlignLeft : Qt::Alignment());
    return edit;
}

// A group with one labelled edit of a rate.
TDBEdit *GrupoTaxa(QWidget *pai, TGroupBox *&grupo, const char *nomeGrupo, const QString &titulo,
                   TLabel *&label, const char *nomeLabel, const char *nome, TDataSource *fonte,
                   const char *campo)
{
    grupo = new TGroupBox(titulo, pai);
    grupo->SetName(QString::fromLatin1(nomeGrupo));
    auto *grade = new QGridLayout(grupo);
    TDBEdit *edit = LinhaEdit(grade, 0, grupo, label, nomeLabel,
                              QStringLiteral("Redução de Aliq. ICMS na Precificação"), nome, fonte,
                              campo, 0, 90);
    // Column 2 holds nothing and takes the spare width, which keeps the label and its edit
    // together at the left.
    grade->setColumnStretch(2, 1);
    return edit;
}

} // namespace

TFormBeneficios::TFormBeneficios(const TDefinicaoBeneficio &d, QWidget *parent)
    : TFormTabelaSimples(parent)
{
    setObjectName(QString::fromLatin1(d.NomeForm));
    SetCaption(QString::fromUtf8(d.Caption));
    resize(640, 360);

    const QString tabela = QString::fromLatin1(d.Tabela);
    const QString chave = QString::fromLatin1(d.Chave);
    // Table and key names are joined into the text because SQL cannot bind identifiers; they come
    // from the constants of the definition, and only the key's value is a parameter. For the first
    // register this gives: select * from benef where benefcod = :0.
    query_ = NovaQueryCadastro(this, QString::fromLatin1(d.NomeQuery),
                               QStringLiteral("select * from ") + tabela +
                                   QStringLiteral(" where ") + chave + QStringLiteral(" = :0"));
    // Obrigatorio is false unless the definition sets it, and of the fields of both registers only
    // benefdes does.
    for (const TDefinicaoBeneficio::Campo &campo : d.Campos)
        NovoCampo(query_, campo.Nome, campo.Tipo, campo.Tamanho, QString::fromUtf8(campo.Rotulo))
            .SetRequired(campo.Obrigatorio);
    // The delete goes by the key as it was read, for instance: delete from beneficios where ben_id
    // = :OLD_ben_id.
    fonte_ = ConcluiQueryCadastro(
        this, query_, update_, QString::fromLatin1(d.NomeUpdate), QString::fromLatin1(d.NomeFonte),
        QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") + chave +
            QStringLiteral(" = :OLD_") + chave);

    TConfiguracao c;
    c.ContextoAjuda = AjudaBeneficios;
    c.CampoChave = chave;
    c.CampoDescricao = QString::fromLatin1(d.CampoDescricao);
    c.ObjetoExclusao = d.ObjetoExclusao;
    c.VerificacoesExclusao = d.VerificacoesExclusao;
    c.SQLBusca = d.SQLBusca;
    c.CampoFocoBusca = c.CampoDescricao;
    c.TituloListagem = d.TituloListagem;
    c.SQLListagem = d.SQLListagem;
    Configura(query_, fonte_, c);

    auto *coluna = new QVBoxLayout(Cliente());
    grade_ = new QGridLayout;
    coluna->addLayout(grade_);
    // The length limit is taken from the second entry of Campos, so the description has to stay
    // right after the key: 254 for benefdes, 80 for ben_des. With a shorter list, value(1) would
    // give an empty entry and a length of 0 instead of failing.
    DBEditDescricao = LinhaEdit(grade_, 0, Cliente(), LabelDescricao, "LabelDescricao",
                                QStringLiteral("Descrição"), "DBEditDescricao", fonte_,
                                d.CampoDescricao, d.Campos.value(1).Tamanho, 0);
    DBEditDescricao->SetCharCase(ecUpperCase);
    grade_->setColumnStretch(1, 1);

    TTabelaSimples t;
    t.Tabela = tabela;
    t.Chave = chave;
    t.Sequencia = QString::fromLatin1(d.Sequencia);
    t.PrimeiroCampo = c.CampoDescricao;
    LigaEventosTabelaSimples(this, query_, fonte_, t,
                             [this]() -> TFormTabelaSimples * { return this; });
}

namespace {

// The struct gives its const char pointers no starting value, so a definition has to assign each
// of them before it is used. They point to string literals, which live as long as the program, and
// so stay valid when the definition is returned by value.
TDefinicaoBeneficio DefinicaoBenef()
{
    TDefinicaoBeneficio d;
    d.NomeForm = "FormBenef";
    d.Caption = "Manutenção de Benefícios Tributários";
    d.Tabela = "benef";
    d.Chave = "benefcod";
    d.Sequencia = "benef_benefcod_seq";
    d.CampoDescricao = "benefdes";
    d.NomeQuery = "QBenef";
    d.NomeUpdate = "UsBenef";
    d.NomeFonte = "DsBenef";
    // Both rates carry the same label; on the screen the group titles, Entrada and Saida, tell
    // them apart.
    d.Campos = {{"benefcod", ftInteger, 0, "Código"},
                {"benefdes", ftString, 254, "Descrição", true},
                {"benefredaliqentrada", ftFloat, 0, "Redução de Aliq. ICMS na Precificação"},
                {"benefredaliqsaida", ftFloat, 0, "Redução de Aliq. ICMS na Precificação"}};
    d.SQLBusca = QStringLiteral(
        "select benefcod, benefdes from benef where benefdes like :0 order by benefdes");
    d.TituloListagem = QStringLiteral("Benefícios Tributários");
    d.SQLListagem = QStringLiteral("select * from benef order by benefdes");
    d.VerificacoesExclusao = {
        {QStringLiteral("select cliparcod from cli where clibenefcod = :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Benefício Tributário está sendo utilizado em "
                        "Cliente.")},
        {QStringLiteral("select tribbenefbenefcod from tribbenef where tribbenefbenefcod = :0 "
                        "limit 1"),
         QStringLiteral("Exclusão Rejeitada. Benefício Tributário está sendo utilizado em "
                        "Produto.")}};
    d.ObjetoExclusao = QStringLiteral("o Benefício Tributário");
    return d;
}

TDefinicaoBeneficio DefinicaoBenf()
{
    TDefinicaoBeneficio d;
    d.NomeForm = "FormBenf";
    d.Caption = "Manutenção de Benefícios Tributários do Produto";
    d.Tabela = "beneficios";
    d.Chave = "ben_id";
    // The table's own series (its identity): drawn before the insert, so the code is shown.
    d.Sequencia = "beneficios_ben_id_seq";
    d.CampoDescricao = "ben_des";
    d.NomeQuery = "QBenf";
    d.NomeUpdate = "UsBenf";
    d.NomeFonte = "DsBenf";
    d.Campos = {{"ben_id", ftInteger, 0, "Código"},
                {"ben_des", ftString, 80, "Descrição"},
                {"ben_cbenef", ftString, 20, "Código do benefício"},
                {"ben_dtini", ftDate, 0, "Dt.Inicio"},
                {"ben_dtfim", ftDate, 0, "Dt.Fim"},
                {"ben_obs", ftString, 254, "Observação"}};
    // The mixed case of the names makes no difference: PostgreSQL folds unquoted identifiers to
    // lower case, so Ben_id and ben_id are one column.
    d.SQLBusca = QStringLiteral(
        "select Ben_id , Ben_des from Beneficios where ben_des like :0 order by ben_des");
    d.TituloListagem = QStringLiteral("Aplicações");
    d.SQLListagem = QStringLiteral("select Ben_id,Ben_des from beneficios order by Ben_des");
    d.VerificacoesExclusao = {
        {QStringLiteral("select cliparcod from cli where clibeneficio= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Cliente.")},
        {QStringLiteral("select ben_trib_id from ben_trib where ben_trib_ben_id= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Benefício Fiscal está sendo utilizado em Produto.")}};
    d.ObjetoExclusao = QStringLiteral("a Aplicação");
    return d;
}

} // namespace

TFormBenef::TFormBenef(QWidget *parent) : TFormBeneficios(DefinicaoBenef(), parent)
{
    // The base constructor has finished by now, so its pointers are set. These members are second
    // names for the same objects and own nothing themselves.
    QBenef = query_;
    UsBenef = update_;
    DsBenef = fonte_;
    auto *linha = new QHBoxLayout;
    DBEditRedAliqEntrada =
        GrupoTaxa(Cliente(), GroupBoxEntrada, "GroupBoxEntrada", QStringLiteral("Entrada"),
                  LabelRedAliqEntrada, "LabelRedAliqEntrada", "DBEditRedAliqEntrada", DsBenef,
                  "benefredaliqentrada");
    DBEditRedAliqSaida = GrupoTaxa(Cliente(), GroupBoxSaida, "GroupBoxSaida",
                                   QStringLiteral("Saida"), LabelRedAliqSaida, "LabelRedAliqSaida",
                                   "DBEditRedAliqSaida", DsBenef, "benefredaliqsaida");
    linha->addWidget(GroupBoxEntrada);
    linha->addWidget(GroupBoxSaida);
    // The row of groups spans both columns, the one of the labels and the one of the edits, so its
    // width does not depend on the description's label.
    grade_->addLayout(linha, 1, 0, 1, 2);
    // Row 2 is empty and takes the spare height, which keeps the inputs at the top.
    grade_->setRowStretch(2, 1);
}

TFormBenf::TFormBenf(QWidget *parent) : TFormBeneficios(DefinicaoBenf(), parent)
{
    QBenf = query_;
    UsBenf = update_;
    DsBenf = fonte_;
    // The limit of 20 matches the size declared for ben_cbenef in DefinicaoBenf, and the two have
    // to change together. The width of 180 is above 0, so this edit stays at the left while the
    // description above it grows.
    DBEditCBenef = LinhaEdit(grade_, 1, Cliente(), LabelCBenef, "LabelCBenef",
                             QStringLiteral("Código do benefício"), "DBEditCBenef", DsBenf,
                             "ben_cbenef", 20, 180);
    DBEditCBenef->SetCharCase(ecUpperCase);

    auto datas = new QHBoxLayout;
    // Fills the label and edit members through references, once for each date. The widgets get the
    // client area as their parent at once, whereas the layout has none until it is added to the
    // grid below.
    auto data = [this, datas](TLabel *&label, const char *nomeLabel, const QString &rotulo,
                              TDBDateEdit *&edit, const char *nome, const char *campo) {
        label = new TLabel(rotulo, Cliente());
        label->SetName(QString::fromLatin1(nomeLabel));
        edit = new TDBDateEdit(Cliente());
        edit->SetName(QString::fromLatin1(nome));
        edit->SetDataSource(DsBenf);
        edit->SetDataField(QString::fromLatin1(campo));
        edit->setMaximumWidth(120);
        TCompCtrl::Cria(edit);
        datas->addWidget(label);
        datas->addWidget(edit);
    };
    data(LabelDtIni, "LabelDtIni", QStringLiteral("Dt.Inicio"), DBEditDtIni, "DBEditDtIni",
         "ben_dtini");
    data(LabelDtFim, "LabelDtFim", QStringLiteral("Dt.Fim"), DBEditDtFim, "DBEditDtFim",
         "ben_dtfim");
    // The stretch at the end takes the rest of the row, so the two dates stay side by side at the
    // left.
    datas->addStretch(1);
    grade_->addLayout(datas, 2, 0, 1, 2);

    GroupBoxObs = new TGroupBox(QStringLiteral("Observação"), Cliente());
    GroupBoxObs->SetName(QStringLiteral("GroupBoxObs"));
    auto *obs = new QVBoxLayout(GroupBoxObs);
    DBMemoObs = new TDBMemo(GroupBoxObs);
    DBMemoObs->SetName(QStringLiteral("DBMemoObs"));
    DBMemoObs->SetDataSource(DsBenf);
    DBMemoObs->SetDataField(QStringLiteral("ben_obs"));
    TCompCtrl::Cria(DBMemoObs);
    obs->addWidget(DBMemoObs);
    grade_->addWidget(GroupBoxObs, 3, 0, 1, 2);
    // Here the observation itself takes the spare height, so the memo grows with the window.
    grade_->setRowStretch(3, 1);
}
