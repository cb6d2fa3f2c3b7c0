/*
 * Edits quantity-discount policies: a header row naming the product, packaging, scope and dates,
 * and under it quantity ranges that carry a percentage or a value. The constructor builds the
 * controls over the header and range queries of TDMDescQtde, and the state and record events then
 * set the buttons and descriptions. A range is typed in four unbound edits, checked by
 * ConfirmarIntervalo and posted to the range query by GravaIntervalo. AplicaPolitica sends both
 * queries to the database in one transaction. The last product resolved is kept in
 * produtoResolvido_, so whatever changes the current record has to bring it up to date as well.
 */
#include "products/FormDescQtde.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "products/DMDescQtde.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so this global does not dangle after
// the form closes.
QPointer<TFormDescQtde> FormDescQtde;

namespace {

const QString ObjetoExclusao = QStringLiteral("Política de Desconto por Quantidade");

// The product code is cast to text so that LIKE can match it against the typed pattern. The inner
// joins drop a policy whose product or packaging row is gone. The highest policy codes come first.
const QString SQLBuscaDescQtde = QStringLiteral(
    "select dqcod,dqdescricao,dqprocod as Produto,       cast(prodes||' '||uvedes as "
    "varchar(254)) as Descricao,       dqdtini,dqdtfim from descqtde      join pro on procod "
    "= dqprocod      join uve on uvecod = dquvecod    where cast(dqprocod as varchar(254)) "
    "like :0 order by dqcod desc,dqprocod");

// Same columns and order as the search, but with no :0, so it runs without a parameter.
const QString SQLListagemDescQtde = QStringLiteral(
    "select dqcod,dqdescricao,dqprocod as Produto,       cast(prodes||' '||uvedes as "
    "varchar(254)) as Descricao,       dqdtini,dqdtfim from descqtde      join pro on procod "
    "= dqprocod      join uve on uvecod = dquvecod    order by dqcod desc,dqprocod");

// The product lookup of the company's stock.
QString SQLProduto(int tipo)
{
    // The text stops right after "estempparcod = ", so the company number must follow at once. The
    // inner join on est keeps only packagings that have a stock row in that company.
    const QString base = QStringLiteral(
        "from pro      join uve on procod=uveprocod      join est on estprocod = uveprocod    "
        "              and estempparcod = ");
    // Joined as text because :0 is already taken by the code or the description. The trailing
    // blank separates the number from the "where" that follows.
    const QString empresa = QString::number(Sessao.CodigoEmpresa) + u' ';
    // Type 1 looks up one exact code and so returns no code column; any other type lists by
    // description and puts the code first. After that both give EmbCod, Descricao and Embalagem,
    // in the same order as the controls passed to TCriadorLookup::Create for the product. Change
    // one order and the other has to follow.
    if (tipo == 1)
        return QStringLiteral("select uvecod as EmbCod,       prodes as Descricao,uvedes as "
                              "Embalagem,       proref as Referência ") +
               base + empresa + QStringLiteral("where procod = :0 ");
    return QStringLiteral("select procod as Código,uvecod as EmbCod,       prodes as "
                          "Descricao,uvedes as Embalagem,       proref as Referência ") +
           base + empresa + QStringLiteral("where prodes like :0 order by Descricao");
}

void SQLLookupProduto(QObject *, int tipo, QString &sql)
{
    sql = SQLProduto(tipo);
}

// Unlike the product version, a type other than 1 or 2 leaves sql as it came in.
void SQLLookupEmpresa(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select pardes as Descrição from emp join par on parcod = empparcod "
                             "where (empparcod = :0)");
    else if (tipo == 2)
        sql = QStringLiteral("select empparcod as Código,pardes as Descrição from emp join par "
                             "on parcod = empparcod where (Cast(pardes as varchar(254)) like :0) "
                             "order by Descrição");
}

// Locks the policy's row until the transaction ends, then refuses (throwing) one an order uses:
// another workstation may have used it since it was opened.
void RecusaPoliticaEmUso(int codigo)
{
    // The value read is discarded; the query runs for its "for update" lock alone. It comes before
    // the use test so that the answer is obtained while the row is held, and it needs an open
    // transaction, since the lock ends with it.
    RetornaValorSQL(QStringLiteral("select dqcod from descqtde where dqcod = :0 for update"),
                    Variant(codigo));
    QString mensagem;
    if (TDMDescQtde::PoliticaEmUso(codigo, &mensagem))
        throw Exception(mensagem);
}

// An empty edit is 0; otherwise the text must be a number.
double ValorEdit(const TEdit *edit)
{
    const QString texto = edit->Text().trimmed();
    return texto.isEmpty() ? 0.0 : StrToFloat(texto);
}

} // namespace

TFormDescQtde::TFormDescQtde(QWidget *parent) : TFormPoliticaPreco(parent)
{
    setObjectName(QStringLiteral("FormDescQtde"));
    SetCaption(QStringLiteral("Política de Desconto por Quantidade"));
    SetKeyPreview(true);
    resize(760, 600);

    // Has to come first: the call creates dm_, which the bound edits, the range grid and the
    // handlers below depend on.
    TDataSource *fonte = ObtemDataSource();
    TConfiguracaoCadastro c;
    c.Titulo = QStringLiteral("POLÍTICA DE DESCONTO POR QUANTIDADE [v25.03.24.01]");
    c.DicaListagem = QStringLiteral("Listagem de Descontos por Quantidade");
    c.PainelCodigo = pcBarra;
    c.CampoChave = QStringLiteral("dqcod");
    // The product code is the same column that SQLBuscaDescQtde compares with :0.
    c.CampoDescricao = QStringLiteral("dqprocod");
    c.ObjetoExclusao = ObjetoExclusao;
    c.SQLBusca = SQLBuscaDescQtde;
    c.CampoFocoBusca = QStringLiteral("dqdescricao");
    c.TituloListagem = QStringLiteral("Desconto por Quantidade");
    c.SQLListagem = SQLListagemDescQtde;
    tbDuplicar = MontaPolitica(c, QStringLiteral("Ativar"), QStringLiteral("tbDuplicar"),
                               QStringLiteral("&Duplicar"));
    tbDuplicar->OnClick = {this, &TFormDescQtde::tbDuplicarClick};

    auto *layout = new QVBoxLayout(Cliente());
    auto *grade = new QGridLayout;
    layout->addLayout(grade);
    // Next free row of the grid. The codigo lambda captures it by reference and moves it one down
    // per call, so the order of the calls is the order on screen.
    int linha = 0;
    auto dbedit = [this, fonte](const char *nome, const char *campo) {
        return CriaDBEditCampo(Cliente(), fonte, QString::fromLatin1(nome),
                               QString::fromLatin1(campo));
    };
    // Builds one code row: label, bound edit, list button and unbound description. The controls
    // are returned through references to the form's members, so each member is usable only after
    // its call; the lookups are therefore wired further down.
    auto codigo = [&](TDBEdit *&edit, const char *nomeEdit, const char *campo, TBitBtn *&botao,
                      const char *nomeBotao, TEdit *&descricao, const char *nomeDescricao,
                      const char *rotulo) {
        CriaRotuloGrade(grade, linha, QStringLiteral("Label") + QString::fromLatin1(nomeEdit),
                        QString::fromUtf8(rotulo));
        edit = dbedit(nomeEdit, campo);
        botao =
            CriaBotaoLista(Cliente(), QString::fromLatin1(nomeBotao), QStringLiteral("Listagem"));
        descricao = CriaEditDescricao(Cliente(), QString::fromLatin1(nomeDescricao));
        PoeLinhaCodigo(grade, linha++, edit, botao, nullptr, descricao);
    };

    CriaDescricao(grade, linha, fonte, QStringLiteral("dqdescricao"));

    auto *opcoes = new QHBoxLayout;
    DBRadioGroup1 = new TDBRadioGroup(Cliente());
    DBRadioGroup1->SetName(QStringLiteral("DBRadioGroup1"));
    DBRadioGroup1->SetCaption(QStringLiteral("Status"));
    DBRadioGroup1->SetColumns(2);
    DBRadioGroup1->Items().AddStrings({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    // Values pair with Items by position: "Ativo" stores A in dqsta and "Inativo" stores I.
    DBRadioGroup1->Values().AddStrings({QStringLiteral("A"), QStringLiteral("I")});
    DBRadioGroup1->SetDataSource(fonte);
    DBRadioGroup1->SetDataField(QStringLiteral("dqsta"));
    DBRadioGroup2 = new TDBRadioGroup(Cliente());
    DBRadioGroup2->SetName(QStringLiteral("DBRadioGroup2"));
    DBRadioGroup2->SetCaption(QStringLiteral("Tipo"));
    DBRadioGroup2->Items().AddStrings({QStringLiteral("Automático")});
    DBRadioGroup2->Values().AddStrings({QStringLiteral("A")});
    DBRadioGroup2->SetDataSource(fonte);
    DBRadioGroup2->SetDataField(QStringLiteral("dqtipo"));
    DBCheckLivro = new TDBCheckBox(Cliente());
    DBCheckLivro->SetName(QStringLiteral("DBCheckLivro"));
    DBCheckLivro->SetCaption(QStringLiteral("Disponível para Força de Vendas (Palm)"));
    DBCheckLivro->SetValueChecked(QStringLiteral("S"));
    DBCheckLivro->SetValueUnchecked(QStringLiteral("N"));
    DBCheckLivro->SetDataSource(fonte);
    DBCheckLivro->SetDataField(QStringLiteral("dqfv"));
    opcoes->addWidget(DBRadioGroup1);
    opcoes->addWidget(DBRadioGroup2);
    opcoes->addWidget(DBCheckLivro);
    opcoes->addStretch(1);
    grade->addLayout(opcoes, linha++, 0, 1, 2);

    CriaVigencia(grade, linha);

    codigo(DBEditProcod, "DBEditProcod", "dqprocod", bbPro, "bbPro", EditProDes, "EditProDes",
           "Produto");
    CriaRotuloGrade(grade, linha, QStringLiteral("LabelEmbalagem"), QStringLiteral("Embalagem"));
    EditUveDes = CriaEditDescricao(Cliente(), QStringLiteral("EditUveDes"));
    // The packaging code has no visible edit. This hidden one holds dquvecod so that the product
    // lookup and the packaging list have a bound control to write to, while the user sees only
    // EditUveDes.
    DBEditEmb = dbedit("DBEditEmb", "dquvecod");
    DBEditEmb->SetVisible(false);
    grade->addWidget(EditUveDes, linha++, 1);
    codigo(DBEditEmpCod, "DBEditEmpCod", "dqempparcod", bbEmp, "bbEmp", EditEmpDes, "EditEmpDes",
           "Empresa");
    codigo(DBEditPPCod, "DBEditPPCod", "dqplpgcod", bbPP, "bbPP", EditPPDes, "EditPPDes",
           "Plano de Pag.");
    codigo(DBEditLocCod, "DBEditLocCod", "dqloccod", bbLoc, "bbLoc", EditLocDes, "EditLocDes",
           "Localidade");
    codigo(DBEditLPCod, "DBEditLPCod", "dqlpcod", bbLP, "bbLP", EditLPDes, "EditLPDes",
           "Livro de Preços");
    codigo(DBEditPracCod, "DBEditPracCod", "dqpraccod", bbPrac, "bbPrac", EditPracDes,
           "EditPracDes", "Praça");
    // The Praça row is created and bound like the others and then hidden, so dqpraccod is still
    // loaded, described and copied with the record.
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditPracCod, bbPrac, EditPracDes})
        w->setVisible(false);
    // The label is not kept in a member, so it is fetched by position. The codigo call has already
    // advanced linha, which makes the row just built linha - 1; adding a row between the two would
    // hide the wrong label.
    grade->itemAtPosition(linha - 1, 0)->widget()->setVisible(false);
    CriaRotuloGrade(grade, linha, QStringLiteral("LabelPrazo"), QStringLiteral("Prazo Médio"));
    DBEdit2 = dbedit("DBEdit2", "dqatepzmedio");
    PoeLinhaCodigo(grade, linha++, DBEdit2, nullptr, nullptr, nullptr);
    grade->setColumnStretch(1, 1);

    PanelItens = new TGroupBox(QStringLiteral("Intervalo"), Cliente());
    PanelItens->SetName(QStringLiteral("PanelItens"));
    auto *itens = new QHBoxLayout(PanelItens);
    auto edit = [this, itens](TEdit *&e, const char *nome, const char *rotulo) {
        itens->addWidget(new TLabel(QString::fromUtf8(rotulo), PanelItens));
        e = new TEdit(PanelItens);
        e->SetName(QString::fromLatin1(nome));
        itens->addWidget(e);
    };
    edit(EditQtDE, "EditQtDE", "De (>=)");
    edit(EditQtAte, "EditQtAte", "até (<=)");
    edit(EditTaxa, "EditTaxa", "% Desconto");
    edit(EditVl, "EditVl", "R$ Valor");
    layout->addWidget(PanelItens);
    DBGridItens = new TDBGrid(Cliente());
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(dm_->DsDescQtdei);
    // Ranges are changed through the four edits only, so each change passes the checks of
    // ConfirmarIntervalo.
    DBGridItens->SetReadOnly(true);
    layout->addWidget(DBGridItens, 1);

    TCompCtrl::Cria(DBEdit1)->AceitarMaiusculas();
    TCompCtrl::Cria(DBEdit2)->AceitarNumeros();
    for (TEdit *e : {EditQtDE, EditQtAte, EditVl})
        TCompCtrl::Cria(e)->AceitarDecimal();
    TCompCtrl::Cria(EditTaxa);

    // The product is resolved by the screen when its edit is left (not by the lookup).
    DBEditProcod->OnExit = {this, [this](QObject *) { ResolverProduto(); }};
    // Kept in a member, unlike the other lookups, because ResolverProduto opens it itself when the
    // typed code cannot be resolved.
    lookupPro_ = TCriadorLookup::Create(DBEditProcod, {DBEditEmb, EditProDes, EditUveDes}, bbPro,
                                        SQLLookupProduto);
    TCriadorLookup::Create(DBEditEmpCod, {EditEmpDes}, bbEmp, SQLLookupEmpresa);
    // These four lookups differ only in table, key and description column, so TCriadorSQL supplies
    // their SQL. The product and company lookups need joins and have their own functions above.
    for (const auto &[edit, descricao, botao, tabela, chave, texto] :
         {std::tuple{DBEditPPCod, EditPPDes, bbPP, "plpg", "plpgcod", "plpgdes as descricao "},
          std::tuple{DBEditLocCod, EditLocDes, bbLoc, "loc", "loccod", "locdes as descricao "},
          std::tuple{DBEditLPCod, EditLPDes, bbLP, "lp", "lpcod", "lpdes as descricao "},
          std::tuple{DBEditPracCod, EditPracDes, bbPrac, "prac", "praccod",
                     "pracdes as descricao "}}) {
        auto *criador = new TCriadorSQL(QString::fromLatin1(tabela), QString::fromLatin1(chave),
                                        QString::fromLatin1(texto), edit);
        TCriadorLookup::Create(edit, {descricao}, botao, criador->Callback());
    }

    // Leaving "até" is the first moment both bounds are normally filled in, so an existing range
    // is looked for here.
    EditQtAte->OnExit = {this, [this](QObject *) { VerificaIntervaloExistente(); }};
    // Enter in "R$ Valor" confirms the range instead of moving on.
    ConfirmaComEnter(EditVl, [this] { GravaIntervalo(); });
    // Only the bounds are loaded. The percentage and the value come from
    // VerificaIntervaloExistente, once EditQtAte is left and the row is found again.
    DBGridItens->OnDblClick = {this, [this](QObject *) {
                                   CarregaRegistroGridEdits(
                                       dm_->DsDescQtdei, {EditQtDE, EditQtAte}, false,
                                       {QStringLiteral("dqiqtde"), QStringLiteral("dqiqtate")});
                               }};
    EstadoCRUD1->aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1->aoMudarDeRegistro = [this](TDataSet &d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormDescQtde::~TFormDescQtde() = default;

// The first call creates the data module, owned by the form, and registers both queries, the table
// name and the column prefix with the base class. Later calls only return the source, so it can be
// called at any time without registering twice.
TDataSource *TFormDescQtde::ObtemDataSource()
{
    if (!dm_) {
        dm_ = new TDMDescQtde(this);
        DefinePolitica(dm_->QDescQtde, dm_->QDescQtdei, QStringLiteral("descqtde"),
                       QStringLiteral("dq"));
    }
    return dm_->DsDescQtde;
}

// The list buttons work only during insertion or change. Activating and duplicating need a policy
// that is already stored, which PoliticaSalva decides. The record event calls this too, because
// that answer can change with the record while the state stays the same.
void TFormDescQtde::EstadoCRUD1aoMudarDeEstado(TEstadoTela estado)
{
    const bool editando = estado == tetInsercao || estado == tetAlteracao;
    for (TBitBtn *b : {bbPro, bbEmp, bbPP, bbLoc, bbLP, bbPrac})
        b->SetEnabled(editando);
    const bool salva = PoliticaSalva(!editando);
    tbAtivarDesativar->SetEnabled(salva);
    tbDuplicar->SetEnabled(salva);
}

void TFormDescQtde::EstadoCRUD1aoMudarDeRegistro(TDataSet &d)
{
    const int codigo = MostraPolitica(d);
    // A code of 0, as on a new record, skips the query and leaves emUso_ false.
    emUso_ = codigo > 0 && TDMDescQtde::PoliticaEmUso(codigo, &mensagemUso_);
    // The seven columns are in the order of the seven edits in the list, and the two must change
    // together. Left joins keep the row when an optional code, such as the company or the price
    // book, is empty; that description then simply has no value.
    CarregaControlesSQL(
        QStringLiteral("select prodes, uvedes, pardes, plpgdes, locdes, lpdes, pracdes from "
                       "descqtde left join pro on procod = dqprocod left join uve_base on "
                       "uvecod = dquvecod left join par on parcod = dqempparcod left join plpg "
                       "on plpgcod = dqplpgcod left join loc on loccod = dqloccod left join lp "
                       "on lpcod = dqlpcod left join prac on praccod = dqpraccod where dqcod = "
                       ":0"),
        Variant(codigo),
        {EditProDes, EditUveDes, EditEmpDes, EditPPDes, EditLocDes, EditLPDes, EditPracDes});
    // The descriptions were just loaded for this product, so leaving its edit unchanged must not
    // start a new lookup.
    produtoResolvido_ = RemoveZerosEsquerda(d.FieldByName(QStringLiteral("dqprocod")).AsString());
    EstadoCRUD1aoMudarDeEstado(EstadoAtual());
}

void TFormDescQtde::tbNovoClick(QObject *)
{
    NovaPolitica();
    // Without this, typing the product of the record shown before would count as already resolved,
    // and its description and packaging would stay empty.
    produtoResolvido_.clear();
    LimpaIntervalo();
}

// Asks the database again instead of relying on emUso_, which dates from when the record was
// shown. An order may have used the policy since; in that case the change is refused with the
// message and the flag is updated.
void TFormDescQtde::tbAlterarClick(QObject *)
{
    if (TDMDescQtde::PoliticaEmUso(CodigoPolitica(), &mensagemUso_)) {
        emUso_ = true;
        MostraMensagem(mensagemUso_, MENS_ADVERTENCIA);
        return;
    }
    Cadastro()->Alterar();
}

// Runs when the product edit is left, and does nothing outside insertion or change. The code is
// compared without leading zeros: if "7" was resolved last, "007" returns at once. A new code is
// either cleared, found directly, or passed to a list for the user to choose from.
void TFormDescQtde::ResolverProduto()
{
    if (!Editando())
        return;
    const QString codigo = RemoveZerosEsquerda(DBEditProcod->Text().trimmed());
    if (codigo == produtoResolvido_)
        return;
    // Remembered before any list opens, so leaving the edit again with the same text returns at
    // the test above.
    produtoResolvido_ = codigo;
    TField &embalagem = dm_->QDescQtde->FieldByName(QStringLiteral("dquvecod"));
    // Empty and 0 both mean no product, so the packaging and both descriptions go with it.
    if (codigo.isEmpty() || codigo == u"0") {
        embalagem.Clear();
        EditProDes->Clear();
        EditUveDes->Clear();
        return;
    }
    int produto = 0;
    // Text that is not a whole number, or is too large for an int, is not an error here: it opens
    // the product list.
    if (!TryStrToInt(codigo, produto)) {
        lookupPro_->Executar(bbPro);
        return;
    }
    if (!embalagem.IsNull() && embalagem.AsInteger() > 0) {
        EditProDes->SetText(RetornaValorSQL(QStringLiteral("select prodes from pro      join uve "
                                                           "   on uveprocod = procod where uvecod "
                                                           "= :0 and       procod = :1"),
                                            VarArrayOf({embalagem.AsInteger(), produto}))
                                .AsString());
        return;
    }
    // The product has one row per packaging and "limit 1" reads just one of them. The count sits
    // in a subquery so that the limit does not affect it. The indexes used below follow the
    // select: 0 description, 1 packaging code, 2 packaging description, 3 count, 4 product code.
    const Variant linha = RetornaValorSQL(
        QStringLiteral("select prodes,uvecod,uvedes,       (          select cast(count(u.uvecod) "
                       "as integer)           from uve as u           where u.uveprocod   = "
                       "procod        ) as qtde,       procod from pro      join marcas on "
                       "marcascod    = promarcascod      join uve    on procod       = uveprocod "
                       "where procod = :0 limit 1"),
        Variant(produto));
    // With no row the result is not an array, and indexing it would be meaningless; this test has
    // to precede every use of linha[n].
    if (!linha.IsArray() || linha[4].AsInteger() <= 0) {
        lookupPro_->Executar(bbPro);
        return;
    }
    // Writes back the code as the database holds it, so a typed "007" becomes 7.
    dm_->QDescQtde->FieldByName(QStringLiteral("dqprocod")).SetAsInteger(linha[4].AsInteger());
    EditProDes->SetText(linha[0].AsString());
    // A single packaging leaves nothing to choose and is taken directly. With a count of 3, say,
    // the list below opens with those three rows.
    if (linha[3].AsInteger() == 1) {
        embalagem.SetAsInteger(linha[1].AsInteger());
        EditUveDes->SetText(linha[2].AsString());
        return;
    }
    // The first two columns, product and packaging code, line up with the two bound edits, and the
    // next two with the description edits. The product number is joined to the text because :0
    // serves the description filter of the list.
    MostraListagem(
        dm_->DsDescQtde, {DBEditProcod, DBEditEmb}, true, true, false,
        QStringLiteral("select procod as Código,uvecod as Embalagem,prodes as Descricao,uvedes as "
                       "EmbDes,       uveun as UN,uvemult as Mult, proref as "
                       "Referência,uvecodbar as Código_Barras from pro      join uve on procod    "
                       "= uveprocod      join marcas on marcascod = promarcascod    where prodes "
                       "like :0       and procod = ") +
            QString::number(produto) + QStringLiteral(" order by prodes "),
        {EditProDes, EditUveDes});
}

void TFormDescQtde::LimpaIntervalo()
{
    for (TEdit *e : {EditQtDE, EditQtAte, EditTaxa, EditVl})
        e->Clear();
}

// Bounds that are blank or not whole numbers are ignored silently here; GravaIntervalo deals with
// them on confirmation. When a row has exactly these bounds, the first callback loads its
// percentage and value for changing and the second empties the edits. The first reads the current
// row of the query, so it counts on PerguntaLinhaExistente having moved there.
void TFormDescQtde::VerificaIntervaloExistente()
{
    int de = 0;
    int ate = 0;
    if (!TryStrToInt(EditQtDE->Text().trimmed(), de) ||
        !TryStrToInt(EditQtAte->Text().trimmed(), ate))
        return;
    TQuery *faixas = dm_->QDescQtdei;
    PerguntaLinhaExistente(
        QStringLiteral("dqiqtde;dqiqtate"), VarArrayOf({de, ate}),
        [this, faixas] {
            EditTaxa->SetText(faixas->FieldByName(QStringLiteral("dqitaxa")).AsString());
            EditVl->SetText(faixas->FieldByName(QStringLiteral("dqivl")).AsString());
            EditQtDE->SetFocus();
        },
        [this] { LimpaIntervalo(); });
}

// Each refusal shows a message, puts the focus on the edit concerned and returns false, so only
// the first problem is reported. Nothing is written here, but the overlap check moves the cursor
// of the range query.
bool TFormDescQtde::ConfirmarIntervalo()
{
    auto recusa = [](TEdit *edit, const QString &texto) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        edit->SetFocus();
        return false;
    };
    if (EditQtDE->Text().trimmed().isEmpty())
        return recusa(EditQtDE, QStringLiteral("Informe a Quantidade Inicial do Intervalo."));
    if (EditQtAte->Text().trimmed().isEmpty())
        return recusa(EditQtAte, QStringLiteral("Informe a Quantidade Final do Intervalo."));
    // The blank checks above must stay ahead of these lines, because StrToInt throws on an empty
    // text.
    const int de = StrToInt(EditQtDE->Text().trimmed());
    const int ate = StrToInt(EditQtAte->Text().trimmed());
    // Equal bounds pass: 5 to 5 is a range for exactly that quantity.
    if (ate < de)
        return recusa(EditQtDE, QStringLiteral("A quantidade final do intervalo deve ser maior ou "
                                               "igual à quantidade inicial."));
    // Only both above zero is refused; one of them, or neither, passes.
    if (ValorEdit(EditTaxa) > 0 && ValorEdit(EditVl) > 0)
        return recusa(EditTaxa, QStringLiteral("Informar o '% Desconto' ou 'R$ Valor' para o "
                                               "calculo do desconto."));
    // The order line takes the first range that holds the quantity: ranges never overlap.
    TQuery *faixas = dm_->QDescQtdei;
    for (faixas->First(); !faixas->Eof(); faixas->Next()) {
        const int outraDe = faixas->FieldByName(QStringLiteral("dqiqtde")).AsInteger();
        const int outraAte = faixas->FieldByName(QStringLiteral("dqiqtate")).AsInteger();
        // Both ends are inclusive. Against a stored 10 to 20, typing 15 to 25 is refused (15 <= 20
        // and 10 <= 25), while 21 to 30 passes (21 <= 20 is false). The same pair, 10 to 20, is
        // skipped because GravaIntervalo will edit that row. Typing 10 to 25 counts as another
        // range and conflicts with the stored one.
        if ((outraDe != de || outraAte != ate) && de <= outraAte && outraDe <= ate)
            return recusa(EditQtDE, QStringLiteral("O intervalo informado se sobrepõe ao "
                                                   "intervalo ") +
                                        QString::number(outraDe) + QStringLiteral(" a ") +
                                        QString::number(outraAte) + u'.');
    }
    return true;
}

// The pair of bounds identifies a range: retyping a stored pair changes its percentage and value,
// and a new pair adds a row. Post leaves the row pending in the query until AplicaPolitica applies
// it.
void TFormDescQtde::GravaIntervalo()
{
    if (!ConfirmarIntervalo())
        return;
    const int de = StrToInt(EditQtDE->Text().trimmed());
    const int ate = StrToInt(EditQtAte->Text().trimmed());
    const double taxa = ValorEdit(EditTaxa);
    const double valor = ValorEdit(EditVl);
    TQuery *faixas = dm_->QDescQtdei;
    // Must follow ConfirmarIntervalo, whose loop leaves the cursor elsewhere; this call puts the
    // query on the right row, in edit or insert mode, for the assignments below.
    EditaOuAcrescentaLinha(QStringLiteral("dqiqtde;dqiqtate"), VarArrayOf({de, ate}));
    // May still be 0 while the policy is new; AplicaPolitica fills in the code when saving.
    faixas->FieldByName(QStringLiteral("dqidqcod")).SetAsInteger(CodigoPolitica());
    faixas->FieldByName(QStringLiteral("dqiqtde")).SetAsInteger(de);
    faixas->FieldByName(QStringLiteral("dqiqtate")).SetAsInteger(ate);
    faixas->FieldByName(QStringLiteral("dqitaxa")).SetAsFloat(taxa);
    faixas->FieldByName(QStringLiteral("dqivl")).SetAsFloat(valor);
    faixas->Post();
    LimpaIntervalo();
    EditQtDE->SetFocus();
}

// Writes the header and then its ranges in one transaction, so neither is stored without the
// other, and returns whether that succeeded. With testaUso the policy is first locked and refused
// if an order uses it. The status toggle passes false, so a policy already in use can still be
// switched on or off.
bool TFormDescQtde::AplicaPolitica(bool testaUso)
{
    TQuery *cabecalho = dm_->QDescQtde;
    TQuery *faixas = dm_->QDescQtdei;
    const int codigo = CodigoPolitica();
    const bool gravada = GravaNaTransacao(
        [&] {
            if (testaUso)
                RecusaPoliticaEmUso(codigo);
            cabecalho->ApplyUpdates();
            // Keeps the grid from following the cursor through the loop.
            faixas->DisableControls();
            // Ranges typed before the policy had a code carry 0 or nothing in dqidqcod; they
            // receive the code now, before being applied, or they would belong to no policy.
            for (faixas->First(); !faixas->Eof(); faixas->Next())
                if (InteiroCampo(*faixas, "dqidqcod") <= 0) {
                    faixas->Edit();
                    faixas->FieldByName(QStringLiteral("dqidqcod")).SetAsInteger(codigo);
                    faixas->Post();
                }
            faixas->EnableControls();
            faixas->ApplyUpdates();
        },
        [&](const Exception &e) {
            // An exception inside the loop skips the EnableControls above, and the grid would stay
            // frozen without this.
            if (faixas->ControlsDisabled())
                faixas->EnableControls();
            // The database's own guard of one active policy (two workstations at once).
            if (const auto *banco = dynamic_cast<const EDatabaseError *>(&e);
                banco && banco->Message().contains(QStringLiteral("descqtde_ativa_key")))
                return TDMDescQtde::MensagemOutraPoliticaAtiva(TDMDescQtde::OutraPoliticaAtiva(
                    codigo, InteiroCampo(*cabecalho, "dqprocod"),
                    InteiroCampo(*cabecalho, "dquvecod"), InteiroCampo(*cabecalho, "dqlpcod")));
            return e.Message();
        });
    if (gravada)
        // The ranges read again, the descriptions, the code panel and the state.
        DataSetAfterScroll(*cabecalho);
    return gravada;
}

// When saving starts with the focus still in the company or product edit, that edit has not been
// left and its exit handling has not run, so its code is checked here. Focus anywhere else needs
// no check at this point.
void TFormDescQtde::ValidaAntesDeGravar()
{
    if (ActiveControl() == DBEditEmpCod)
        ValidaCodigoExistente(DBEditEmpCod, SQLLookupEmpresa);
    else if (ActiveControl() == DBEditProcod)
        ValidaCodigoExistente(DBEditProcod, SQLLookupProduto);
}

// Flips dqsta and saves at once, without entering the change mode of the screen. A becomes I, and
// any other value becomes A. If the edit or the Post throws, the row is cancelled and nothing is
// sent to the database.
void TFormDescQtde::tbAtivarDesativarClick(QObject *)
{
    TQuery *cabecalho = dm_->QDescQtde;
    if (!cabecalho->Active() || cabecalho->IsEmpty())
        return;
    try {
        cabecalho->Edit();
        TField &status = cabecalho->FieldByName(QStringLiteral("dqsta"));
        status.SetAsString(status.AsString() == u"A" ? QStringLiteral("I") : QStringLiteral("A"));
        cabecalho->Post();
    } catch (const Exception &e) {
        cabecalho->Cancel();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    const bool ativa = cabecalho->FieldByName(QStringLiteral("dqsta")).AsString() == u"A";
    MostraMensagem(ativa ? QStringLiteral("Política ativada.")
                         : QStringLiteral("Política desativada."),
                   MENS_INFORMACAO);
    // After a failed save the flipped status would remain pending and be sent with the next one.
    // It is discarded, and the record is shown again with its stored status.
    if (!AplicaPolitica(false) && cabecalho->UpdatesPending()) {
        cabecalho->CancelUpdates();
        DataSetAfterScroll(*cabecalho);
    }
}

// Opens a new, unsaved policy filled from the current one. The order matters: the source ranges
// are read first, then the header is copied, which leaves the source record, and only then are the
// ranges added under the copy. Does nothing without a stored policy.
void TFormDescQtde::tbDuplicarClick(QObject *)
{
    TQuery *cabecalho = dm_->QDescQtde;
    const int codigo = CodigoPolitica();
    if (codigo <= 0)
        return;
    // Moving the focus makes the edit being left run its exit handler while the source record is
    // still current.
    DBEdit1->SetFocus();
    const QStringList colunasFaixa{QStringLiteral("dqiqtde"), QStringLiteral("dqiqtate"),
                                   QStringLiteral("dqitaxa"), QStringLiteral("dqivl")};
    // Read from the table by policy code, so only stored ranges are copied. The column list omits
    // dqidqcod, which would tie the copies to the source.
    const QList<QList<Variant>> faixasOrigem = LinhasSalvas(
        QStringLiteral("select * from descqtdei where dqidqcod = :0"), codigo, colunasFaixa);
    TRegraCopia regra;
    regra.CampoCodigo = 2;
    CopiaRegistro(
        dm_->DsDescQtde,
        {EditProDes, EditUveDes, EditEmpDes, EditPPDes, EditLocDes, EditLPDes, EditPracDes},
        QStringLiteral("select dqcod,dqdescricao,dqcadusuparcod,dqcadhorario        "
                       ",dqaltusuparcod,dqalthorario,dqacao,dqsta        "
                       ",dqdtini,dqdtfim,dqfv,dqtipo,dqprocod        "
                       ",dquvecod,dqempparcod,dqloccod,dqplpgcod        "
                       ",dqatepzmedio,dqpraccod,dqlpcod from descqtde where dqcod = :0"),
        Variant(codigo), regra);
    const QDateTime agora = DataHoraServidor();
    // The copy brings along the source's code, users, times and status. These lines make it a new
    // record: code 0, created and altered now by the current user, and active even when the source
    // was inactive.
    cabecalho->FieldByName(QStringLiteral("dqcod")).SetAsInteger(0);
    cabecalho->FieldByName(QStringLiteral("dqcadhorario")).SetAsDateTime(agora);
    cabecalho->FieldByName(QStringLiteral("dqalthorario")).SetAsDateTime(agora);
    cabecalho->FieldByName(QStringLiteral("dqcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    cabecalho->FieldByName(QStringLiteral("dqaltusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    cabecalho->FieldByName(QStringLiteral("dqsta")).SetAsString(QStringLiteral("A"));
    RepoeLinhas(QStringLiteral("dqidqcod"), colunasFaixa, faixasOrigem);
    // The product came with its descriptions, so leaving its edit must not resolve it again.
    produtoResolvido_ = RemoveZerosEsquerda(DBEditProcod->Text());
}

// RecusaPoliticaEmUso goes in as a callback; its exception is what stops the deletion of a policy
// in use, by the same rule AplicaPolitica applies when saving.
void TFormDescQtde::tbExcluirClick(QObject *)
{
    // Locked, then tested: an order saved meanwhile keeps its policy.
    ExcluiPolitica(ObjetoExclusao, QStringLiteral("dqprocod"), RecusaPoliticaEmUso);
}
