/*
 * Maintains the tax groups for outgoing and entry operations with one base form, driven by a
 * TDefinicaoGrupoTributacao that names the table, fields, statements and code inputs. The base
 * constructor creates the dataset and the shared controls; each derived constructor places them on
 * its own layout, and FormCreate attaches the lookups. Descriptions, mode boxes and the memo have
 * no data link: AposRolar fills them when the row changes, AntesDeGravar copies the boxes into the
 * row before a post, and the memo is written while the row is saved. The lists of controls run
 * parallel to the definition's lists, so index i means the same code in all of them.
 */
#include "fiscal/registers/FormGruposTributacao.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/MemoCRUD.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "fiscal/registers/ExclusaoGrupoTributacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormGT> FormGT;
QPointer<TFormGtEntr> FormGtEntr;

namespace {

// The position in this list is the number stored in the row, 0 to 3, so items may not be reordered
// or inserted in the middle. The digit in each text repeats its position.
const QStringList &ItensModalidadeICMS()
{
    static const QStringList itens = {QStringLiteral("0 - Margem Valor Agregado (%)"),
                                      QStringLiteral("1 - Pauta (Valor)"),
                                      QStringLiteral("2 - Preço Tabelado Máx. (Valor)"),
                                      QStringLiteral("3 - Valor da Operação (Valor)")};
    return itens;
}

// Also stored by position, here 0 to 5. The same number means something else than in the list
// above: 1 is "Pauta" there and "Lista Negativa" here.
const QStringList &ItensModalidadeST()
{
    static const QStringList itens = {QStringLiteral("0 - Preço tabelado ou máximo sugerido;"),
                                      QStringLiteral("1 - Lista Negativa (valor);"),
                                      QStringLiteral("2 - Lista Positiva (valor);"),
                                      QStringLiteral("3 - Lista Neutra (valor);"),
                                      QStringLiteral("4 - Margem Valor Agregado (%);"),
                                      QStringLiteral("5 - Pauta (valor);")};
    return itens;
}

} // namespace

// Builds everything the two registers share, in dependency order: query and fields, source,
// configuration, controls, events. The shared inputs are created as children of the form and are
// placed later by the derived constructors. The definition arrives as a temporary, so a handler
// that outlives this call must not refer to d.
TFormGruposTributacao::TFormGruposTributacao(const TDefinicaoGrupoTributacao &d, QWidget *parent)
    : TFormTabelaSimples(parent), definicao_(d)
{
    setObjectName(QString::fromLatin1(d.NomeForm));
    SetCaption(QString::fromUtf8(d.Caption));

    const QString tabela = QString::fromLatin1(d.Tabela);
    const QString chave = QString::fromLatin1(d.Chave);
    // Opens one row at a time by its key. Table and key names come from the definition and are
    // joined into the text, while the key's value goes in as a parameter.
    query_ = NovaQueryCadastro(this, QString::fromLatin1(d.NomeQuery),
                               QStringLiteral("select * from ") + tabela +
                                   QStringLiteral(" where ") + chave + QStringLiteral(" = :0"));
    // The fields are declared before any control is bound and before the memo asks for the key
    // field by name. The required flag is given for gtentr_cst alone in the two definitions below.
    for (const TCampoTela &c : d.Campos)
        NovoCampo(query_, c.Nome, c.Tipo, c.Tamanho, QString::fromUtf8(c.Rotulo))
            .SetRequired(c.Obrigatorio);
    // For the outgoing groups the statement reads "delete from gt where gtcod = :OLD_gtcod".
    fonte_ = ConcluiQueryCadastro(
        this, query_, update_, QString::fromLatin1(d.NomeUpdate), QString::fromLatin1(d.NomeFonte),
        QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") + chave +
            QStringLiteral(" = :OLD_") + chave);

    TConfiguracao c;
    c.Botoes = d.Botoes;
    // A definition with topic 0, as the outgoing groups have, keeps the configuration's own
    // default; the entry groups set 49.
    if (d.ContextoAjuda > 0)
        c.ContextoAjuda = d.ContextoAjuda;
    c.CampoChave = chave;
    c.CampoDescricao = QString::fromLatin1(d.CampoDescricao);
    c.ObjetoExclusao = d.ObjetoExclusao;
    c.VerificacoesExclusao = d.VerificacoesExclusao;
    c.SQLBusca = d.SQLBusca;
    c.CampoFocoBusca = c.CampoDescricao;
    c.TituloListagem = d.TituloListagem;
    c.SQLListagem = d.SQLListagem;
    Configura(query_, fonte_, c);

    LabelDescricao = new TLabel(QStringLiteral("Descrição"), this);
    LabelDescricao->SetName(QStringLiteral("LabelDescricao"));
    DBEditDescricao =
        NovoDBEdit(this, "DBEditDescricao", fonte_, d.CampoDescricao, d.TamanhoDescricao);
    DBEditDescricao->SetCharCase(ecUpperCase);

    // The three lists grow together, one place for each code. A code without a description display
    // gets a null there instead of being skipped, since skipping would shift the later indexes.
    // The outgoing groups have eleven codes and eight displays.
    for (const TDefinicaoGrupoTributacao::Codigo &codigo : d.Codigos) {
        codigos_ << NovoDBEdit(this, codigo.NomeEdit, fonte_, codigo.Campo, 6, 60, false);
        botoes_ << NovoBotaoLista(this, codigo.NomeBotao, QString::fromUtf8(codigo.Dica));
        descricoes_ << (codigo.NomeDescricao ? NovaDescricao(this, codigo.NomeDescricao) : nullptr);
    }
    for (const TDefinicaoGrupoTributacao::Modalidade &m : d.Modalidades) {
        auto *caixa = new TComboBox(this);
        caixa->SetName(QString::fromLatin1(m.Nome));
        // A closed list allows no typed text, so the position is all that has to be carried to the
        // row.
        caixa->SetStyle(csDropDownList);
        for (const QString &item :
             m.SubstituicaoTributaria ? ItensModalidadeST() : ItensModalidadeICMS())
            caixa->Items().Add(item);
        caixa->SetItemIndex(0);
        modalidades_ << caixa;
    }
    MemoMensagem = new TMemo(this);
    MemoMensagem->SetName(QStringLiteral("MemoMensagem"));
    MemoMensagem->SetScrollBars(ssVertical);
    TCompCtrl::Cria(MemoMensagem);
    // The memo object keeps the address of the key field, so that field must stay in place as long
    // as mensagem_ lives. The saving statement is passed before the loading one.
    mensagem_ = std::make_unique<TMemoCRUD>(MemoMensagem, d.SQLGravaMensagem, d.SQLCarregaMensagem,
                                            &query_->FieldByName(chave));

    TTabelaSimples t;
    t.Tabela = tabela;
    t.Chave = chave;
    t.Sequencia = QString::fromLatin1(d.Sequencia);
    t.PrimeiroCampo = c.CampoDescricao;
    // The observation goes with the row, in its transaction.
    t.AoGravar = [this](TDataSet &, bool) { GravaMensagem(); };
    LigaEventosTabelaSimples(this, query_, fonte_, t,
                             [this]() -> TFormTabelaSimples * { return this; });

    // Ahead of the register's statements: the boxes' positions into the row.
    const TDataSetNotifyEvent gravacao = query_->BeforePost;
    query_->BeforePost = {this, [this, gravacao](TDataSet &dados) {
                              AntesDeGravar(dados);
                              gravacao(dados);
                          }};
    // A new row starts as not exempt, so a box the user never touches does not leave the field
    // null. The field's name is captured as a copy because the definition it comes from is gone
    // when the event fires.
    EncadeiaEvento(this, query_->OnNewRecord,
                   [isento = QString::fromLatin1(d.CampoIsento)](TDataSet &dados) {
                       dados.FieldByName(isento).SetAsString(QStringLiteral("N"));
                   });
    // Controls without a data link do not follow the row by themselves. Cancelling needs the same
    // refresh as moving: the row stays, but the descriptions, boxes and memo may still show what
    // was being edited.
    EncadeiaEvento(this, query_->AfterScroll, [this](TDataSet &dados) { AposRolar(dados); });
    EncadeiaEvento(this, query_->AfterCancel, [this](TDataSet &dados) { AposRolar(dados); });
    EncadeiaEvento(this, query_->AfterDelete, [this](TDataSet &) { AtualizaControles(); });
    // Entering or leaving edit changes what may be used without any change of row.
    EncadeiaEvento(this, fonte_->OnStateChange, [this](QObject *) { AtualizaControles(); });
    AtualizaControles();
}

// Defined here, where MemoCRUD.h is included, so that mensagem_ can delete a complete type.
TFormGruposTributacao::~TFormGruposTributacao() = default;

// Attaches a lookup to each code input after the base class has done its part. The button's own
// handler, where there is one, is set before the lookup is created, so that Create finds it on the
// button.
void TFormGruposTributacao::FormCreate(QObject *sender)
{
    TFormTabelaSimples::FormCreate(sender);
    for (int i = 0; i < codigos_.size(); ++i) {
        QList<QWidget *> descricao;
        if (descricoes_[i])
            descricao << descricoes_[i];
        // A listing without the row limit is the button's own, and so is the search of a code
        // typed (the lookup hands it the input's exit).
        if (!definicao_.Codigos[i].Limitar)
            botoes_[i]->OnClick = {
                this, [this, i, descricao](QObject *s) {
                    const TDefinicaoGrupoTributacao::Codigo &d = definicao_.Codigos[i];
                    if (s != codigos_[i]) {
                        MostraListagem(nullptr, {codigos_[i]}, false, true, true, d.SQLListagem,
                                       descricao);
                    } else if (lookups_[i]->CodigoAlterado()) {
                        BuscaPorCodigo(nullptr, codigos_[i], descricao, false, true, botoes_[i],
                                       d.SQLListagem, d.SQLCodigo);
                    } else {
                        LookupConcluido = true;
                    }
                }};
        TCriadorLookup *lookup = TCriadorLookup::Create(
            codigos_[i], descricao, botoes_[i],
            [this](QObject *s, int tipo, QString &sql) { RetornaSQLLookup(s, tipo, sql); });
        // Codes that may hold letters need the digits filter off, so the choice comes from the
        // definition.
        lookup->SetFiltrarNumeros(definicao_.Codigos[i].Numerico);
        lookups_ << lookup;
    }
}

// Finds the code by its input or by its button and returns the statement for kind 1, the exact
// code, or kind 2, the listing. The text is cleared first, so a control that belongs to no code,
// or another kind, yields an empty statement.
void TFormGruposTributacao::RetornaSQLLookup(QObject *controle, int tipo, QString &sql)
{
    sql.clear();
    for (int i = 0; i < codigos_.size(); ++i) {
        if (controle != codigos_[i] && controle != botoes_[i])
            continue;
        if (tipo == 1)
            sql = definicao_.Codigos[i].SQLCodigo;
        else if (tipo == 2)
            sql = definicao_.Codigos[i].SQLListagem;
        return;
    }
}

void TFormGruposTributacao::CarregaMensagem()
{
    mensagem_->Carregar();
}

// Called through AoGravar during the save of the row, so the text and the row succeed or fail
// together.
void TFormGruposTributacao::GravaMensagem()
{
    mensagem_->Gravar();
}

QString TFormGruposTributacao::textoMensagem() const
{
    return mensagem_->TextoCarregado();
}

// Searches all descendants, not a list, so it also finds the inputs that the derived forms
// created, wherever they were placed. Upper and lower case are the same here, and an unknown field
// returns null.
TDBEdit *TFormGruposTributacao::EditCampo(const QString &campo) const
{
    for (TDBEdit *e : findChildren<TDBEdit *>())
        if (e->DataField().compare(campo, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Unlike EditCampo, this compares the name exactly as the definition writes it: "gtcfopcod" is
// found and "GTCFOPCOD" returns null.
TSpeedButton *TFormGruposTributacao::BotaoCampo(const QString &campo) const
{
    for (int i = 0; i < codigos_.size(); ++i)
        if (QLatin1String(definicao_.Codigos[i].Campo) == campo)
            return botoes_[i];
    return nullptr;
}

// Null has two meanings here: the field is not one of the codes, or it is a code without a
// display, such as gtcstcod.
TEdit *TFormGruposTributacao::DescricaoCampo(const QString &campo) const
{
    for (int i = 0; i < codigos_.size(); ++i)
        if (QLatin1String(definicao_.Codigos[i].Campo) == campo)
            return descricoes_[i];
    return nullptr;
}

// The derived constructors use the result without testing it, so the name they pass must match the
// definition's text exactly, case included.
TComboBox *TFormGruposTributacao::ModalidadeCampo(const QString &campo) const
{
    for (int i = 0; i < modalidades_.size(); ++i)
        if (QLatin1String(definicao_.Modalidades[i].Campo) == campo)
            return modalidades_[i];
    return nullptr;
}

// Runs at the start of BeforePost, because the boxes are not bound to the row and their choice
// would be lost otherwise.
void TFormGruposTributacao::AntesDeGravar(TDataSet &dados)
{
    for (int i = 0; i < modalidades_.size(); ++i) {
        TField &campo = dados.FieldByName(QString::fromLatin1(definicao_.Modalidades[i].Campo));
        // Writes when there is a difference, so a field that already agrees is not assigned again.
        // A null is filled even if the box shows 0: null with position 0 stores 0, while 3 with
        // position 3 is left untouched.
        if (campo.IsNull() || campo.AsInteger() != modalidades_[i]->ItemIndex())
            campo.SetAsInteger(qMax(0, modalidades_[i]->ItemIndex()));
    }
}

// Refreshes what the data links do not cover. It runs after a scroll and after a cancel, and it
// has to cope with an empty dataset and with a new row that has no key yet.
void TFormGruposTributacao::AposRolar(TDataSet &dados)
{
    const QString chave = QString::fromLatin1(definicao_.Chave);
    QList<QWidget *> descricoes;
    // Null places are left out, so the list that remains matches the columns of SQLDescricoes one
    // for one. That holds as long as the codes with a display keep the order of those columns.
    for (TEdit *e : descricoes_)
        if (e)
            descricoes << e;
    const Variant codigo = dados.IsEmpty() ? Variant() : dados.FieldByName(chave).Value();
    // A new row has a null or zero key, and there is nothing to read for it. The descriptions are
    // emptied so that those of the previous row do not stay on the screen.
    if (codigo.IsNull() || codigo.AsInteger() == 0) {
        for (QWidget *e : descricoes)
            DefineTextoControle(e, QString());
    } else {
        // One statement brings all the descriptions of the row, instead of one query for each
        // code.
        CarregaControlesSQL(definicao_.SQLDescricoes, codigo, descricoes);
    }
    CarregaMensagem();
    MostraModalidades(dados);
    AtualizaControles();
}

// Puts the stored numbers into the boxes. A field that is absent or null, or an empty dataset,
// shows position 0.
void TFormGruposTributacao::MostraModalidades(TDataSet &dados)
{
    for (int i = 0; i < modalidades_.size(); ++i) {
        const TField *campo = dados.FindField(QString::fromLatin1(definicao_.Modalidades[i].Campo));
        const int posicao = campo && !dados.IsEmpty() && !campo->IsNull() ? campo->AsInteger() : 0;
        // A number outside the list falls back to 0: the ICMS list has four items, so 3 is shown
        // as stored and 4 becomes 0. As AntesDeGravar compares the field with the box, the next
        // save of that row then stores 0.
        modalidades_[i]->SetItemIndex(
            posicao >= 0 && posicao < modalidades_[i]->Items().Count() ? posicao : 0);
    }
    AtualizaControles();
}

// Sets by hand the state of the controls that have no data link to do it for them. It is called
// from the events for state, scroll, cancel and delete, and may be repeated at no harm since it
// just reads the dataset's state.
void TFormGruposTributacao::AtualizaControles()
{
    const bool editando = query_->EmEdicao();
    for (TSpeedButton *b : botoes_)
        b->SetEnabled(editando);
    for (TComboBox *c : modalidades_)
        c->SetEnabled(editando);
    MemoMensagem->SetReadOnly(!editando);
    // The button is absent when the definition does not ask for bcCopiar, as in the entry groups,
    // hence the test. The condition is the one that tbCopiarClick checks again.
    if (tbCopiar)
        tbCopiar->SetEnabled(query_->Active() && !editando && !query_->IsEmpty());
}

// Value inputs share a width of 80; the limit of characters is left to the caller.
TDBEdit *TFormGruposTributacao::Valor(QWidget *pai, const char *nome, const char *campo, int maximo)
{
    return NovoDBEdit(pai, nome, fonte_, campo, maximo, 80);
}

TDBCheckBox *TFormGruposTributacao::Marca(QWidget *pai, const char *nome, const char *campo,
                                          const QString &titulo)
{
    return NovoDBCheck(pai, nome, fonte_, campo, titulo);
}

// Gathers the input, button and description of one code in a single widget, so that a grid can
// place them as one cell. The parts already exist, and adding them to the layout moves them into
// the new box, so a code can be shown in one place at a time. The result is null for a name the
// definition does not have, and Linha would dereference it.
QWidget *TFormGruposTributacao::CaixaCodigo(QWidget *pai, const char *campo)
{
    for (int i = 0; i < codigos_.size(); ++i) {
        // Compares the characters: the two names are separate literals, and their addresses need
        // not be equal.
        if (qstrcmp(definicao_.Codigos[i].Campo, campo) != 0)
            continue;
        auto *caixa = new QWidget(pai);
        auto *linha = new QHBoxLayout(caixa);
        linha->setContentsMargins(0, 0, 0, 0);
        linha->addWidget(codigos_[i]);
        linha->addWidget(botoes_[i]);
        // Without a display, a stretch takes its place and keeps the input and button at the left.
        if (descricoes_[i])
            linha->addWidget(descricoes_[i], 1);
        else
            linha->addStretch(1);
        return caixa;
    }
    return nullptr;
}

// Lays out pairs of label and control from left to right, two columns to each pair. The third pair
// takes columns 4 and 5. A null label leaves its column empty, which keeps a check box in line
// with the other controls.
void TFormGruposTributacao::Linha(QGridLayout *grade, int linha,
                                  std::initializer_list<std::pair<const char *, QWidget *>> itens)
{
    int coluna = 0;
    for (const auto &[rotulo, controle] : itens) {
        if (rotulo) {
            // The label starts under the control's parent at that moment. A control still owned by
            // the form is therefore better moved to its group before this call.
            auto *label = new TLabel(QString::fromUtf8(rotulo), controle->parentWidget());
            label->SetName(QStringLiteral("Label") + controle->objectName());
            grade->addWidget(label, linha, coluna);
        }
        grade->addWidget(controle, linha, coluna + 1);
        coluna += 2;
    }
}

// Returns the group and hands its new grid back through the reference. The callers reuse one
// variable, so each call redirects the following Linha calls to the newest group.
TGroupBox *TFormGruposTributacao::Grupo(QWidget *pai, const char *nome, const QString &titulo,
                                        QGridLayout *&grade)
{
    auto *grupo = new TGroupBox(titulo, pai);
    grupo->SetName(QString::fromLatin1(nome));
    grade = new QGridLayout(grupo);
    return grupo;
}

// ---------------------------------------------------------------- the outgoing groups

namespace {

// Describes the outgoing groups. Three places depend on order: the columns of SQLDescricoes, the
// codes with a display at the head of Codigos, and the parameters :0 and :1 of each statement. A
// new code with a display has to be added to the first two at the same position.
TDefinicaoGrupoTributacao DefinicaoGT()
{
    using C = TDefinicaoGrupoTributacao::Codigo;
    // In each pair, the first statement takes a code and returns its description, and the second
    // takes a search text and returns the code in its first column. CFOPs are restricted to
    // cfopnat 'S' here, while the entry groups use 'E'.
    const QString cfop1 = QStringLiteral(
        "select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and cfopnat='S'");
    const QString cfop2 =
        QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes "
                       "like :0 and cfopnat='S' order by cfopdes");
    const QString ben1 =
        QStringLiteral("select Cast(ben_des as varchar(200)) from beneficios where ben_id=:0 ");
    const QString ben2 = QStringLiteral(
        "select ben_id,ben_cbenef as Código ,Cast(ben_des as varchar(200)) as Descrição from "
        "beneficios where ben_des like :0 order by ben_des");
    const QString csosn1 = QStringLiteral(
        "select cast(csosndes as varchar(254)) as Descricao from csosn where csosncod=:0");
    const QString csosn2 = QStringLiteral(
        "select csosncod as csosn,cast(csosndes as varchar(254)) AS Descricao from csosn where "
        "csosndes like :0 order by csosncod,csosndes;");
    const QString cst1 = QStringLiteral(
        "select cast(csttributacao as varchar(254)) as Descricao from cst where cstcod=:0");
    const QString cst2 = QStringLiteral(
        "select cstcod as CST,cast(csttributacao as varchar(254)) AS Descricao from cst where "
        "csttributacao like :0 order by cstcod,csttributacao;");

    TDefinicaoGrupoTributacao d;
    d.NomeForm = "FormGT";
    d.Caption = "Manutenção de Grupos de Tributações";
    d.Tabela = "gt";
    d.Chave = "gtcod";
    d.Sequencia = "seq_gt";
    d.CampoDescricao = "gtdes";
    d.TamanhoDescricao = 100;
    d.CampoIsento = "gtisento";
    d.NomeQuery = "QueryGT";
    d.NomeUpdate = "UsGT";
    d.NomeFonte = "DsGT";
    // Each entry gives name, type, size and label. Numbers have size 0, and the names must be
    // columns of the table, since the query selects all of them.
    d.Campos = {
        {"gtcod", ftInteger, 0, "Código"},
        {"gtdes", ftString, 100, "Descrição"},
        {"gtcfopcod", ftInteger, 0, "CFOP"},
        {"gtcstcod", ftString, 4, "CST"},
        {"gtisento", ftString, 1, "Isento"},
        {"gtmodalidbcicms", ftInteger, 0, "Modalidade BC ICMS"},
        {"gtaliqicms", ftFloat, 0, "Alíquota"},
        {"gtpercredbc", ftFloat, 0, "% Redução"},
        {"gtaliqefet", ftFloat, 0, "Alíq.Efet (CMV)"},
        {"gtperccredicmsbenef", ftFloat, 0, "%Benef.Créd.ICMS"},
        {"gtfcpaliqicms", ftFloat, 0, "Aliq. FCP"},
        {"gtbenefredaliqentrada", ftFloat, 0, "%Redução.Créd.ICMS"},
        {"gtbenefredaliqsaida", ftFloat, 0, "%Redução.Déb.ICMS"},
        {"gtstmodalidbcicms", ftInteger, 0, "Modalidade BC ICMS ST"},
        {"gtstaliqicms", ftFloat, 0, "Alíquota ST"},
        {"gtstiva", ftFloat, 0, "IVA"},
        {"gtstpercredbc", ftFloat, 0, "% Redução ST"},
        {"gtfcpaliqicmsst", ftFloat, 0, "Aliq. FCP ST"},
        {"gtcsosncod", ftString, 4, "CSOSN"},
        {"gtperccredicmssn", ftFloat, 0, "% Cred ICMS SN"},
        {"gt_ben_id", ftInteger, 0, "Beneficio"},
        {"gtncontribcfopcod", ftInteger, 0, "CFOP"},
        {"gtncontribcstcod", ftString, 4, "CST"},
        {"gtncontribmodalidbcicms", ftInteger, 0, "Modalidade BC ICMS"},
        {"gtncontribaliqicms", ftFloat, 0, "Alíquota"},
        {"gtncontribpercredbc", ftFloat, 0, "% Redução"},
        {"gtncontribaliqefet", ftFloat, 0, "Alíq.Efet (CMV)"},
        {"gtncontribcsosncod", ftString, 4, "CSOSN"},
        {"gtncontribperccredicmssn", ftFloat, 0, "% Cred ICMS SN"},
        {"gt_ben_id_nao_contr", ftInteger, 0, "Beneficio"},
        {"gtecfaliqicms", ftFloat, 0, "Alíquota"},
        {"gtecfletraaliqpdv", ftString, 4, "Letra Alíq PDV"},
        {"gtecfcfopcod", ftInteger, 0, "CFOP"},
        {"gtecfcstcod", ftString, 4, "CST"},
        {"gtaliqissqn", ftFloat, 0, "Alíquota ISSQN"},
        {"gtibsaliquf", ftFloat, 0, "Alíquota IBS UF"},
        {"gtibspercreduf", ftFloat, 0, "% Redução IBS UF"},
        {"gtibsaliqmun", ftFloat, 0, "Alíquota IBS Município"},
        {"gtibspercredmun", ftFloat, 0, "% Redução IBS Município"},
        {"gtcbsaliq", ftFloat, 0, "Alíquota CBS"},
        {"gtcbspercred", ftFloat, 0, "% Redução CBS"},
        {"gtclasstribcod", ftString, 6, "Classificação tributária de acordo com o CST"},
        {"gtmensagem", ftString, 254, "Observação"},
        {"gtlegenda", ftString, 10, "Legenda"},
        {"gtpercdescisencaocond", ftFloat, 0, "%Desc. Isenção Condicional"},
    };
    // The constructor of TFormGT uses tbCopiar without testing it, so bcCopiar must stay in this
    // set.
    d.Botoes = bcEdicao | bcCopiar | bcSair;
    d.ContextoAjuda = 0;
    d.SQLBusca = QStringLiteral("select gtcod,gtdes from gt where gtdes like :0 order by gtdes");
    d.VerificacoesExclusao = VerificacoesExclusaoGT();
    d.ObjetoExclusao = QStringLiteral("o Grupo de Tributação");
    d.SQLCarregaMensagem = QStringLiteral("select gtmensagem from gt where gtcod = :0");
    // The order is the reverse of what one expects from the loading statement: here :0 is the text
    // and :1 is the key, while there :0 is the key.
    d.SQLGravaMensagem = QStringLiteral("update gt set gtmensagem = :0 where gtcod = :1");
    // Each description is a subselect of its own, so a code that is null or has no match gives a
    // null column and does not remove the row. Joining the tables directly would lose the group as
    // soon as one code were empty.
    d.SQLDescricoes = QStringLiteral(
        "select cast((select cfopdes from cfop where cfopcod = gtcfopcod) as varchar(254)), "
        "cast((select cfopdes from cfop where cfopcod = gtncontribcfopcod) as varchar(254)), "
        "cast((select cfopdes from cfop where cfopcod = gtecfcfopcod) as varchar(254)), "
        "cast((select csosndes from csosn where csosncod = gtcsosncod) as varchar(254)), "
        "cast((select csosndes from csosn where csosncod = gtncontribcsosncod) as "
        "varchar(254)), "
        "cast((select ben_des from beneficios where ben_id = gt_ben_id) as varchar(254)), "
        "cast((select ben_des from beneficios where ben_id = gt_ben_id_nao_contr) as "
        "varchar(254)), "
        "cast((select classtribdes from classtrib where classtribcod = gtclasstribcod) as "
        "varchar(254)) from gt where gtcod = :0");
    // In the order of the descriptions above; the CST codes after them (no display).
    d.Codigos = {
        C{"gtcfopcod", "DBEditCFOPCod", "bbCFOP", "EditCFOPDes", "Listagem de CFOPs", cfop1, cfop2},
        C{"gtncontribcfopcod", "DBEditNContribCFOPCod", "bbNContribCFOP", "EditNContribCFOPDes",
          "Listagem de CFOPs", cfop1, cfop2},
        C{"gtecfcfopcod", "DBEditECFCFOPCod", "bbECFCFOP", "EditECFCFOPDes", "Listagem de CFOPs",
          cfop1, cfop2},
        C{"gtcsosncod", "DBEditCSOSNCod", "bbCSOSN", "EditCSOSNDes", "Listagem de CSOSN", csosn1,
          csosn2},
        C{"gtncontribcsosncod", "DBEditNContribCSOSNCod", "bbNContribCSOSN", "EditNContribCSOSNDes",
          "Listagem de CSOSN", csosn1, csosn2},
        C{"gt_ben_id", "DBEditBenId", "bbBen", "EditBenDes", "Listagem de Benefícios", ben1, ben2},
        C{"gt_ben_id_nao_contr", "DBEditNContribBenId", "bbNContribBen", "EditNContribBenDes",
          "Listagem de Benefícios", ben1, ben2},
        C{"gtclasstribcod", "DBEditClassTribCod", "bbClassTrib", "EditClassTribDes",
          "Listagem de Classificações Tributárias",
          QStringLiteral("select cast(classtribdes as varchar(254)) as Descricao from classtrib "
                         "where classtribcod=:0"),
          QStringLiteral("select classtribcod as Classificacao, classtribcstcod as CST, "
                         "cast(classtribdes as varchar(254)) AS Descricao from classtrib where "
                         "classtribdes like :0 order by classtribcstcod,classtribcod;")},
        C{"gtcstcod", "DBEditCSTCod", "bbCST", nullptr, "Listagem de CSTs", cst1, cst2},
        C{"gtncontribcstcod", "DBEditNContribCSTCod", "bbNContribCST", nullptr, "Listagem de CSTs",
          cst1, cst2},
        C{"gtecfcstcod", "DBEditECFCSTCod", "bbECFCST", nullptr, "Listagem de CSTs", cst1, cst2},
    };
    // The last value chooses the list of items: true for the six of tax substitution, false for
    // the four of ICMS.
    d.Modalidades = {{"ComboBoxModBCICMS", "gtmodalidbcicms", false},
                     {"ComboBoxNContribModBCICMS", "gtncontribmodalidbcicms", false},
                     {"ComboBoxModBCICMSST", "gtstmodalidbcicms", true}};
    return d;
}

} // namespace

// Places the shared controls on four pages and creates the value inputs that exist just in this
// register. The members with the form's own names are second pointers to what the base class
// built, not separate objects.
TFormGT::TFormGT(QWidget *parent) : TFormGruposTributacao(DefinicaoGT(), parent)
{
    QueryGT = query_;
    UsGT = update_;
    DsGT = fonte_;
    resize(900, 640);
    tbCopiar->SetCaption(QStringLiteral("Duplicar"));
    tbCopiar->OnClick = {this, &TFormGT::tbCopiarClick};

    // The description above the pages.
    auto *topo = new QWidget(this);
    auto *linhaTopo = new QHBoxLayout(topo);
    linhaTopo->setContentsMargins(4, 4, 4, 0);
    linhaTopo->addWidget(LabelDescricao);
    linhaTopo->addWidget(DBEditDescricao, 1);
    AdicionaBarraTopo(topo);

    TabSheetICMS = CriaPagina(QStringLiteral("ICMS"));
    TabSheetISSQN = CriaPagina(QStringLiteral("ISSQN"));
    TabSheetObservacao = CriaPagina(QStringLiteral("Observação"));
    TabSheetIBSCBS = CriaPagina(QStringLiteral("IBS / CSB"));
    PageControl1 = paginas_;
    // Handed over when all four pages have been created.
    Cadastro()->DefinePaginas(paginas_);

    QWidget *p = TabSheetICMS;
    auto *icms = new QVBoxLayout(p);
    // Used for each of the three groups in turn; Grupo replaces it, so a Linha call belongs to the
    // group created last.
    QGridLayout *g = nullptr;
    GroupBoxContribuinte = Grupo(p, "GroupBoxContribuinte", QStringLiteral("CONTRIBUINTE"), g);
    icms->addWidget(GroupBoxContribuinte);
    {
        QWidget *c = GroupBoxContribuinte;
        QGridLayout *n = nullptr;
        TGroupBox *normal = Grupo(c, "GroupBoxICMSNormal", QStringLiteral("ICMS Normal"), n);
        Linha(n, 0,
              {{"Modalidade", ModalidadeCampo(QStringLiteral("gtmodalidbcicms"))},
               {"Alíquota", Valor(normal, "DBEditAliqICMS", "gtaliqicms")},
               {"% Redução", Valor(normal, "DBEditPercRedBC", "gtpercredbc")},
               {"Alíq.Efet (CMV)", Valor(normal, "DBEditAliqEfet", "gtaliqefet")},
               {nullptr, Marca(normal, "DBCheckBoxIsento", "gtisento", QStringLiteral("Isento"))}});
        Linha(
            n, 1,
            {{"Aliq. FCP", Valor(normal, "DBEditFCPAliqICMS", "gtfcpaliqicms")},
             {"%Benef.Créd.ICMS", Valor(normal, "DBEditPercCredICMSBenef", "gtperccredicmsbenef")},
             {"%Redução.Créd.ICMS",
              Valor(normal, "DBEditBenefRedAliqEntrada", "gtbenefredaliqentrada")},
             {"%Redução.Déb.ICMS",
              Valor(normal, "DBEditBenefRedAliqSaida", "gtbenefredaliqsaida")}});
        ModalidadeCampo(QStringLiteral("gtmodalidbcicms"))->setParent(normal);
        // The two inner groups fill rows 0 and 1 and span six columns, so the lines of codes below
        // them start at row 2.
        g->addWidget(normal, 0, 0, 1, 6);

        QGridLayout *s = nullptr;
        TGroupBox *st = Grupo(c, "GroupBoxST", QStringLiteral("Substituição Tributária"), s);
        // Moved to the group before Linha is called, so the label is created under this same
        // group.
        ModalidadeCampo(QStringLiteral("gtstmodalidbcicms"))->setParent(st);
        Linha(s, 0,
              {{"Alíquota", Valor(st, "DBEditSTAliqICMS", "gtstaliqicms")},
               {"IVA", Valor(st, "DBEditSTIVA", "gtstiva")},
               {"% Redução", Valor(st, "DBEditSTPercRedBC", "gtstpercredbc")},
               {"Modalidade", ModalidadeCampo(QStringLiteral("gtstmodalidbcicms"))},
               {"Aliq. FCP", Valor(st, "DBEditFCPAliqICMSST", "gtfcpaliqicmsst")}});
        g->addWidget(st, 1, 0, 1, 6);

        TDBEdit *credito =
            NovoDBEdit(c, "DBEditPercCredICMSSN", fonte_, "gtperccredicmssn", 0, 80, false);
        // This input is created without going through Valor, so decimal entry is requested for it
        // explicitly.
        TCompCtrl::Cria(credito)->AceitarDecimal();
        Linha(g, 2, {{"CSOSN", CaixaCodigo(c, "gtcsosncod")}, {"% Cred ICMS SN", credito}});
        Linha(g, 3, {{"CFOP", CaixaCodigo(c, "gtcfopcod")}, {"CST", CaixaCodigo(c, "gtcstcod")}});
        Linha(g, 4, {{"Beneficio", CaixaCodigo(c, "gt_ben_id")}});
    }
    // From here on, g is the grid of this second group. Its fields are separate columns with the
    // "gtncontrib" prefix, apart from gt_ben_id_nao_contr, so nothing is shared with the group
    // above.
    GroupBoxNaoContribuinte =
        Grupo(p, "GroupBoxNaoContribuinte", QStringLiteral("NÃO CONTRIBUINTE"), g);
    icms->addWidget(GroupBoxNaoContribuinte);
    {
        QWidget *c = GroupBoxNaoContribuinte;
        ModalidadeCampo(QStringLiteral("gtncontribmodalidbcicms"))->setParent(c);
        TDBEdit *credito = NovoDBEdit(c, "DBEditNContribPercCredICMSSN", fonte_,
                                      "gtncontribperccredicmssn", 0, 80, false);
        TCompCtrl::Cria(credito)->AceitarDecimal();
        Linha(g, 0,
              {{"Alíquota", Valor(c, "DBEditNContribAliqICMS", "gtncontribaliqicms")},
               {"% Redução", Valor(c, "DBEditNContribPercRedBC", "gtncontribpercredbc")},
               {"Alíq.Efet (CMV)", Valor(c, "DBEditNContribAliqEfet", "gtncontribaliqefet")}});
        Linha(g, 1,
              {{"CFOP", CaixaCodigo(c, "gtncontribcfopcod")},
               {"Modalidade", ModalidadeCampo(QStringLiteral("gtncontribmodalidbcicms"))},
               {"CST", CaixaCodigo(c, "gtncontribcstcod")}});
        Linha(g, 2,
              {{"CSOSN", CaixaCodigo(c, "gtncontribcsosncod")},
               {"% Cred ICMS SN", credito},
               {"Beneficio", CaixaCodigo(c, "gt_ben_id_nao_contr")}});
    }
    GroupBoxECF = Grupo(p, "GroupBoxECF", QStringLiteral("ECF"), g);
    icms->addWidget(GroupBoxECF);
    {
        QWidget *c = GroupBoxECF;
        // Created ahead of the line because its upper case has to be set. The limit of 4 is the
        // size of the field.
        TDBEdit *letra = Valor(c, "DBEditECFLetraAliqPDV", "gtecfletraaliqpdv", 4);
        letra->SetCharCase(ecUpperCase);
        Linha(g, 0,
              {{"Alíquota", Valor(c, "DBEditECFAliqICMS", "gtecfaliqicms")},
               {"Letra Alíq PDV", letra},
               {"CFOP", CaixaCodigo(c, "gtecfcfopcod")},
               {"CST", CaixaCodigo(c, "gtecfcstcod")}});
    }
    icms->addStretch(1);

    auto *issqn = new QGridLayout(TabSheetISSQN);
    Linha(issqn, 0, {{"Alíquota ISSQN", Valor(TabSheetISSQN, "DBEditAliqISSQN", "gtaliqissqn")}});
    // An empty row and column take the spare space and keep the single input in the top left
    // corner.
    issqn->setRowStretch(1, 1);
    issqn->setColumnStretch(2, 1);

    auto *obs = new QVBoxLayout(TabSheetObservacao);
    // The memo was created by the base class as a child of the form, and here it changes to its
    // page.
    MemoMensagem->setParent(TabSheetObservacao);
    obs->addWidget(MemoMensagem);

    QWidget *ibs = TabSheetIBSCBS;
    auto *gi = new QGridLayout(ibs);
    Linha(gi, 0,
          {{"Alíquota IBS UF", Valor(ibs, "DBEditIBSAliqUF", "gtibsaliquf")},
           {"% Redução IBS UF", Valor(ibs, "DBEditIBSPercRedUF", "gtibspercreduf")}});
    Linha(gi, 1,
          {{"Alíquota IBS Município", Valor(ibs, "DBEditIBSAliqMun", "gtibsaliqmun")},
           {"% Redução IBS Município", Valor(ibs, "DBEditIBSPercRedMun", "gtibspercredmun")}});
    Linha(gi, 2,
          {{"Alíquota CBS", Valor(ibs, "DBEditCBSAliq", "gtcbsaliq")},
           {"% Redução CBS", Valor(ibs, "DBEditCBSPercRed", "gtcbspercred")}});
    auto *rotulo = new TLabel(QStringLiteral("Classificação tributária de acordo com o CST"), ibs);
    rotulo->SetName(QStringLiteral("LabelClassTrib"));
    gi->addWidget(rotulo, 3, 0, 1, 4);
    // The box takes the full width under its label, because the description is long. Linha would
    // put the label beside it.
    gi->addWidget(CaixaCodigo(ibs, "gtclasstribcod"), 4, 0, 1, 4);
    gi->setRowStretch(5, 1);
    gi->setColumnStretch(4, 1);
}

// Starts a new group from the current one. It needs an open query on a row and no edit in
// progress, since the copy would take the place of the row being edited.
void TFormGT::tbCopiarClick(QObject *)
{
    if (!QueryGT->Active() || QueryGT->EmEdicao() || QueryGT->IsEmpty())
        return;
    // Code and description are read before the copy, because afterwards the dataset no longer
    // stands on the original row.
    const Variant codigo = QueryGT->FieldByName(QStringLiteral("gtcod")).Value();
    const QString descricao = QueryGT->FieldByName(QStringLiteral("gtdes")).AsString();
    QList<QWidget *> descricoes;
    // These are the codes that have a display, in the order of the definition. The three CST codes
    // are left out, as DescricaoCampo would return null for them.
    for (const char *campo :
         {"gtcfopcod", "gtncontribcfopcod", "gtecfcfopcod", "gtcsosncod", "gtncontribcsosncod",
          "gt_ben_id", "gt_ben_id_nao_contr", "gtclasstribcod"})
        descricoes << DescricaoCampo(QLatin1String(campo));
    // The key back to 0 (its own code is drawn on save); the description marked here, since the
    // row's second column is not the description.
    TRegraCopia regra;
    regra.ZeraChave = true;
    regra.MarcaCopia = false;
    CopiaRegistro(DsGT, descricoes, QStringLiteral("select * from gt where gtcod=:0"), codigo,
                  regra);
    // Built from the text saved above: "VENDA INTERNA" becomes "VENDA INTERNA - COPIA".
    QueryGT->FieldByName(QStringLiteral("gtdes"))
        .SetAsString(descricao + QStringLiteral(" - COPIA"));
    // The boxes show the copied positions, which the save takes from them.
    MostraModalidades(*QueryGT);
}

// ---------------------------------------------------------------- the entry groups

namespace {

// Describes the entry groups. The same rules of order apply as for the outgoing ones, with fewer
// codes: two, of which one has a description.
TDefinicaoGrupoTributacao DefinicaoGtEntr()
{
    using C = TDefinicaoGrupoTributacao::Codigo;
    TDefinicaoGrupoTributacao d;
    d.NomeForm = "FormGtEntr";
    d.Caption = "Manutenção de Grupos de Tributações de Entrada";
    d.Tabela = "gtentr";
    d.Chave = "gtentrcod";
    d.Sequencia = "seq_gtentr";
    d.CampoDescricao = "gtentr_des";
    d.TamanhoDescricao = 254;
    d.CampoIsento = "gtentr_isento";
    // The query has the same object name as in the other register, while the update object and the
    // source have names of their own.
    d.NomeQuery = "QueryGT";
    d.NomeUpdate = "UsGtEntr";
    d.NomeFonte = "DsGtEntr";
    d.Campos = {
        {"gtentrcod", ftInteger, 0, "Código"},
        {"gtentr_des", ftString, 254, "Descrição"},
        {"gtentr_pauta", ftFloat, 0, "Pauta"},
        {"gtentr_aliqicms", ftFloat, 0, "Alíquota"},
        {"gtentr_percrbcicms", ftFloat, 0, "% Redução"},
        {"gtentr_isento", ftString, 1, "Isento"},
        {"gtentr_cfopcod", ftInteger, 0, "C.F.O.P."},
        {"gtentr_cst", ftString, 4, "Sit.Tributária(CST)", true},
        {"gtentr_modbcicms", ftInteger, 0, "Modalidade BC ICMS"},
        {"gtentr_aliqicmsret", ftFloat, 0, "Alíquota ST"},
        {"gtentr_aliqiva", ftFloat, 0, "I.V.A."},
        {"gtentr_percrbcicmsret", ftFloat, 0, "% Redução ST"},
        {"gtentr_pautaret", ftFloat, 0, "Pauta ST"},
        {"gtentr_modbcicmsret", ftInteger, 0, "Modalidade BC ICMS ST"},
        {"gtentr_legenda", ftString, 10, "Legenda"},
        {"gtentr_perc_desconto_isencao", ftFloat, 0, "%Desc. Isenção Condicional"},
        {"gtentr_mens", ftString, 250, "Mensagem"},
    };
    // Without bcCopiar there is no duplication here. In its place bcListagem uses the title and
    // the listing statement given below, which the outgoing groups leave unset.
    d.Botoes = bcEdicao | bcListagem | bcAjuda | bcSair;
    d.ContextoAjuda = 49;
    d.SQLBusca = QStringLiteral("select gtentrcod,gtentr_des from gtentr where gtentr_des like :0 "
                                "order by gtentr_des");
    d.TituloListagem = QStringLiteral("Grupos de Tributações");
    d.SQLListagem = QStringLiteral("select gtentrcod,gtentr_des from gtentr order by gtentr_des");
    // Left open for the entry groups: a group a supplier's product names stays.
    d.VerificacoesExclusao = {
        {QStringLiteral("select fptgtentrcod from fpt where fptgtentrcod=:0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Grupo de Tributação de Entrada está sendo utilizado "
                        "em Produto do Fornecedor!")}};
    d.ObjetoExclusao = QStringLiteral("o Grupo de Tributação de Entrada");
    d.SQLCarregaMensagem = QStringLiteral("select gtentr_mens from gtentr where gtentrcod = :0");
    d.SQLGravaMensagem = QStringLiteral("update gtentr set gtentr_mens = :0 where gtentrcod = :1");
    // One column, because the CFOP is the one code with a display. A second display would need its
    // column here, in the same position.
    d.SQLDescricoes = QStringLiteral("Select Cast((select cfopdes from cfop where "
                                     "cfopcod=gtentr_cfopcod) as varchar(254)) from gtentr where "
                                     "gtentrcod= :0");
    d.Codigos = {
        C{"gtentr_cfopcod", "DBEditCFOPCod", "bbCFOP", "EditCFOPDes", "Listagem de CFOPs",
          QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and "
                         "cfopnat='E' "),
          QStringLiteral("select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes "
                         "like :0 and cfopnat='E' order by cfopdes")},
        // Only validated; the listing searches the origin text.
        C{"gtentr_cst", "DBEditCST", "bbCST", nullptr, "Listagem de CSTs",
          QStringLiteral("select cstcod from cst where cstcod=:0"),
          QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM "
                         "from cst where cstorigem like :0 order by csttributacao;"),
          false, false},
    };
    // Pairs each box with its field, in the order that modalidades_ will have.
    d.Modalidades = {{"ComboBoxModBCICMS", "gtentr_modbcicms", false},
                     {"ComboBoxModBCICMSST", "gtentr_modbcicmsret", true}};
    return d;
}

} // namespace

// Uses a single page, with the parts stacked in one column: description and codes, the two groups
// of values, and the message.
TFormGtEntr::TFormGtEntr(QWidget *parent) : TFormGruposTributacao(DefinicaoGtEntr(), parent)
{
    QueryGT = query_;
    UsGtEntr = update_;
    DsGtEntr = fonte_;
    resize(760, 480);

    QWidget *c = Cliente();
    auto *coluna = new QVBoxLayout(c);
    auto *topo = new QGridLayout;
    coluna->addLayout(topo);
    // Label and input were created as children of the form, so they are moved to the client area
    // that holds this layout.
    LabelDescricao->setParent(c);
    DBEditDescricao->setParent(c);
    topo->addWidget(LabelDescricao, 0, 0);
    // Spans columns 1 to 5, while the lines below it use one label and one control for each pair
    // of columns.
    topo->addWidget(DBEditDescricao, 0, 1, 1, 5);
    Linha(topo, 1,
          {{"C.F.O.P.", CaixaCodigo(c, "gtentr_cfopcod")},
           {"Sit. Tributária (CST)", CaixaCodigo(c, "gtentr_cst")}});
    TDBEdit *legenda = Valor(c, "DBEditLegenda", "gtentr_legenda", 10);
    legenda->SetCharCase(ecUpperCase);
    Linha(topo, 2,
          {{"Legenda", legenda},
           {"%Desc. Isenção Condicional",
            Valor(c, "DBEditPercDescIsencao", "gtentr_perc_desconto_isencao")}});

    QGridLayout *g = nullptr;
    GroupBoxICMS = Grupo(c, "GroupBoxICMS", QStringLiteral("ICMS"), g);
    // Moved first, so that the label made by Linha is created in this group.
    ModalidadeCampo(QStringLiteral("gtentr_modbcicms"))->setParent(GroupBoxICMS);
    Linha(g, 0,
          {{"Alíquota", Valor(GroupBoxICMS, "DBEditAliqICMS", "gtentr_aliqicms")},
           {"% Redução", Valor(GroupBoxICMS, "DBEditPercRBCICMS", "gtentr_percrbcicms")},
           {"Pauta", Valor(GroupBoxICMS, "DBEditPauta", "gtentr_pauta")},
           {nullptr,
            Marca(GroupBoxICMS, "DBCheckBoxIsento", "gtentr_isento", QStringLiteral("Isento"))}});
    Linha(g, 1, {{"Modalidade", ModalidadeCampo(QStringLiteral("gtentr_modbcicms"))}});
    coluna->addWidget(GroupBoxICMS);

    // The variable g changes to the grid of this group, and the two lines that follow go there.
    GroupBoxST = Grupo(c, "GroupBoxST", QStringLiteral("Substituição Tributária"), g);
    ModalidadeCampo(QStringLiteral("gtentr_modbcicmsret"))->setParent(GroupBoxST);
    Linha(g, 0,
          {{"Alíquota", Valor(GroupBoxST, "DBEditAliqICMSRet", "gtentr_aliqicmsret")},
           {"I.V.A.", Valor(GroupBoxST, "DBEditAliqIVA", "gtentr_aliqiva")},
           {"% Redução", Valor(GroupBoxST, "DBEditPercRBCICMSRet", "gtentr_percrbcicmsret")},
           {"Pauta", Valor(GroupBoxST, "DBEditPautaRet", "gtentr_pautaret")}});
    Linha(g, 1, {{"Modalidade", ModalidadeCampo(QStringLiteral("gtentr_modbcicmsret"))}});
    coluna->addWidget(GroupBoxST);

    GroupBoxMensagem = new TGroupBox(QStringLiteral("Mensagem"), c);
    GroupBoxMensagem->SetName(QStringLiteral("GroupBoxMensagem"));
    auto *mensagem = new QVBoxLayout(GroupBoxMensagem);
    MemoMensagem->setParent(GroupBoxMensagem);
    mensagem->addWidget(MemoMensagem);
    // The stretch gives the spare height to the message, and the groups above keep their own.
    coluna->addWidget(GroupBoxMensagem, 1);
}
