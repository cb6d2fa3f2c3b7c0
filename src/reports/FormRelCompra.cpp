/*
 * Defines the filter screens of seven product, purchase, supplier and production reports. In each
 * screen the constructor creates the filter controls, and Parametros later turns their contents
 * into named report parameters. Many choices travel as the position of the chosen item, so the
 * order of the entries in a combo or radio list is part of what the report receives. The three
 * production screens share one set of filters and one Parametros, and differ in object name, title
 * and report name.
 */
#include "reports/FormRelCompra.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpinEdit.h"
#include "reports/LookupsEstoque.h"
#include "reports/LookupsVenda.h"

// These handles turn null by themselves when their form is destroyed, so they can be tested before
// use.
QPointer<TFormRelCadastroProduto> FormRelCadastroProduto;
QPointer<TFormRelSugestaoCompra> FormRelSugestaoCompra;
QPointer<TFormRelCompAcum> FormRelCompAcum;
QPointer<TFormRelListaForn> FormRelListaForn;
QPointer<TFormRelRelacaoPerdas> FormRelRelacaoPerdas;
QPointer<TFormRelConsumoMateriaPrima> FormRelConsumoMateriaPrima;
QPointer<TFormRelEntradaProducao> FormRelEntradaProducao;

// --- product registration list -----------------------------------------------------------

TFormRelCadastroProduto::TFormRelCadastroProduto(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelCadastroProduto"),
                        QStringLiteral("Relação de Cadastro de Produto"),
                        QStringLiteral("RELAÇÃO DE CADASTRO DE PRODUTO"))
{
    EditCli = Codigo(QStringLiteral("Cliente de Destino"), QStringLiteral("EditCli"),
                     TLookupRel::Cliente);
    // The one filter this screen insists on: Verifica turns the request down without it.
    EditLivro = Codigo(QStringLiteral("Livro"), QStringLiteral("EditLivro"), ConsultaLivro());
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      ConsultaFornecedorEstoque());
    Classif = Classificacao(TFormaCascata::Arvore);
    EditFam = Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), TLookupRel::Familia);
    EditMarca =
        Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), ConsultaMarcaEstoque(true));
    EditApp = Codigo(QStringLiteral("Aplicação"), QStringLiteral("EditApp"), TLookupRel::Aplicacao);
    // The position goes out as P_GRUPO, from 0 for "Geral" to 6 for "Marca". A new entry in the
    // middle would shift the meaning of those after it.
    cbAgrup =
        Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbAgrup"),
              {QStringLiteral("Geral"), QStringLiteral("Departamento"), QStringLiteral("Seção"),
               QStringLiteral("Categoria"), QStringLiteral("Subcategoria"),
               QStringLiteral("Fornecedor"), QStringLiteral("Marca")});
    cbImagem = Combo(QStringLiteral("Produto com imagem"), QStringLiteral("cbImagem"),
                     {QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")});
    rgCodRefPro = Radio(QStringLiteral("Imprimir"), QStringLiteral("rgCodRefPro"),
                        {QStringLiteral("Código"), QStringLiteral("Referência")});
    // Starts on "Código", which Parametros sends as "C".
    rgCodRefPro->SetItemIndex(0);
    checkEstDisp =
        Check(QStringLiteral("Imprimir produtos SEM ESTOQUE"), QStringLiteral("checkEstDisp"));
    checkSemVl = Check(QStringLiteral("Imprimir produtos SEM VALOR"), QStringLiteral("checkSemVl"));
}

TFormRelCadastroProduto::~TFormRelCadastroProduto() = default;

// Accepts a book only when its text is a whole number other than zero, and otherwise tells the
// user and returns false.
bool TFormRelCadastroProduto::Verifica() const
{
    bool ok = false;
    // toLongLong gives 0 for text it can't convert, and sets ok before the right side of && reads
    // it. So " 12 " passes after trimming, while an empty edit, "12a" and "0" are all refused.
    if (EditLivro->Text().trimmed().toLongLong(&ok) != 0 && ok)
        return true;
    MostraMensagem(QStringLiteral("Busque um livro"), MENS_INFORMACAO);
    return false;
}

void TFormRelCadastroProduto::Parametros(TPedidoRelatorio &p) const
{
    // As typed: the report refuses a text that is not a code.
    p.TextoVazio(QStringLiteral("P_CLI"), EditCli->Text());
    p.TextoVazio(QStringLiteral("P_LP"), EditLivro->Text());
    p.Edit(QStringLiteral("P_FORN"), EditForn);
    // The class name is needed: the Parametros declared in this class hides the base's overload
    // that takes the classification.
    TFormRelVendaBase::Parametros(p, Classif);
    p.Edit(QStringLiteral("P_FAM"), EditFam);
    p.Edit(QStringLiteral("P_MARCA"), EditMarca);
    p.Edit(QStringLiteral("P_APP"), EditApp);
    // This check box and the one for products without value travel as the letters "S" or "N", not
    // as numbers.
    p.Marca(QStringLiteral("P_ESTDISP"), checkEstDisp, QStringLiteral("S"), QStringLiteral("N"));
    p.Indice(QStringLiteral("P_GRUPO"), cbAgrup->ItemIndex());
    p.Indice(QStringLiteral("P_IMAGEM"), cbImagem->ItemIndex());
    // Position 1 gives "R"; every other position, including -1 for no choice, gives "C".
    p.Texto(QStringLiteral("P_CODREF"),
            rgCodRefPro->ItemIndex() == 1 ? QStringLiteral("R") : QStringLiteral("C"));
    p.Marca(QStringLiteral("P_VL"), checkSemVl, QStringLiteral("S"), QStringLiteral("N"));
}

// --- purchase suggestion -----------------------------------------------------------------

TFormRelSugestaoCompra::TFormRelSugestaoCompra(QWidget *parent)
    : TFormRelEstoqueBase(parent, QStringLiteral("FormRelSugestaoCompra"),
                          QStringLiteral("Relatório Sugestão de Compra"),
                          QStringLiteral("RELATÓRIO SUGESTÃO DE COMPRA"))
{
    // The call also fills EditEmpDes through the pointer. Parametros needs both edits to work out
    // the company codes.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    Filtros = FiltrosProduto(ConsultaMarcaEstoque(true));
    // Replaces the object name left by FiltrosProduto. Qt compares object names with case, so
    // "EditSCat" and "EditScat" would be two different names to a search.
    Filtros.Classif.EditScat->setObjectName(QStringLiteral("EditSCat"));
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoEmpresa());
    cbCondicao =
        Combo(QStringLiteral("Condição"), QStringLiteral("cbCondicao"),
              {QStringLiteral("Todos"), QStringLiteral("Somente produtos com sugestão de compra"),
               QStringLiteral("Somente protudos com excesso")});
    rgEmbalagem = Radio(QStringLiteral("Embalagem"), QStringLiteral("rgEmbalagem"),
                        {QStringLiteral("Principal"), QStringLiteral("Alternativa")});
    // Starts on "Alternativa", the second entry, so P_EMBALAGEM is taken from position 1 unless
    // the user changes it.
    rgEmbalagem->SetItemIndex(1);
    dtAno = Numero(QStringLiteral("Ano:"), QStringLiteral("dtAno"));
}

TFormRelSugestaoCompra::~TFormRelSugestaoCompra() = default;

// Sets the starting year from the server's date, so a wrong clock on the workstation has no effect
// on it. The user can still change the year before asking for the report.
void TFormRelSugestaoCompra::FormCreate(QObject *sender)
{
    TFormRelEstoqueBase::FormCreate(sender);
    dtAno->SetValue(DataHoraServidor().date().year());
}

// Lists the product filters one by one instead of handing Filtros to the base's overload, as the
// production screens do, because here the texts go out as typed. A filter added to Filtros
// therefore needs its own line here.
void TFormRelSugestaoCompra::Parametros(TPedidoRelatorio &p) const
{
    // The edits as typed, an empty one empty.
    p.TextoVazio(QStringLiteral("P_FORN"), Filtros.EditForn->Text());
    // Takes both the code edit and its companion, so the company value is derived from the pair
    // and not from the text of EditEmp alone.
    p.TextoVazio(QStringLiteral("P_EMP"), RetornaCodigosFiltro(EditEmp, EditEmpDes, false));
    p.TextoVazio(QStringLiteral("P_DEPP"), Filtros.Classif.EditDepp->Text());
    p.TextoVazio(QStringLiteral("P_SECP"), Filtros.Classif.EditSecp->Text());
    p.TextoVazio(QStringLiteral("P_CAT"), Filtros.Classif.EditCat->Text());
    p.TextoVazio(QStringLiteral("P_SCAT"), Filtros.Classif.EditScat->Text());
    p.TextoVazio(QStringLiteral("P_MARCA"), Filtros.EditMarca->Text());
    p.TextoVazio(QStringLiteral("P_FAM"), Filtros.EditFam->Text());
    p.TextoVazio(QStringLiteral("P_PRO"), EditPro->Text());
    p.TextoVazio(QStringLiteral("P_APP"), Filtros.EditApp->Text());
    p.Indice(QStringLiteral("P_CONDICAO"), cbCondicao->ItemIndex(), 1);
    p.Indice(QStringLiteral("P_EMBALAGEM"), rgEmbalagem->ItemIndex());
    // QString::number writes plain digits without a thousands separator: 2030 goes out as "2030"
    // in any locale.
    p.Texto(QStringLiteral("P_ANO"), QString::number(dtAno->Value()));
}

// --- accumulated purchases ---------------------------------------------------------------

TFormRelCompAcum::TFormRelCompAcum(QWidget *parent)
    : TFormRelVendaBase(parent, QStringLiteral("FormRelCompAcum"),
                        QStringLiteral("Relatório de Compras Acumuladas"),
                        QStringLiteral("RELATÓRIO DE COMPRAS ACUMULADAS"))
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      TLookupRel::FornecedorProduto);
    Classif = Classificacao(TFormaCascata::Pai);
    EditMarca = Codigo(QStringLiteral("Marca"), QStringLiteral("EditMarca"), TLookupRel::Marca);
    EditFam =
        Codigo(QStringLiteral("Família"), QStringLiteral("EditFam"), ConsultaFamiliaProduto());
    EditPro =
        Codigo(QStringLiteral("Produto"), QStringLiteral("EditPro"), ConsultaProdutoEmbalagem());
    EditApp = Codigo(QStringLiteral("Aplicação"), QStringLiteral("EditApp"), TLookupRel::Aplicacao);
    // Parametros sends the position as P_APR: "Categoria" is 0, "Produto" 10 and "Hora" 14. The
    // entries are not fully alphabetical, and sorting them would change the numbers.
    cbApresentacao = Combo(
        QStringLiteral("Apresentação"), QStringLiteral("cbApresentacao"),
        {QStringLiteral("Categoria"), QStringLiteral("Fornecedor"), QStringLiteral("Cobrança"),
         QStringLiteral("Data"), QStringLiteral("Departamento"), QStringLiteral("Família"),
         QStringLiteral("Marca"), QStringLiteral("Mês"), QStringLiteral("Operação de Venda"),
         QStringLiteral("Pl.Pagamento"), QStringLiteral("Produto"), QStringLiteral("Seção"),
         QStringLiteral("SubCategoria"), QStringLiteral("OPNF"), QStringLiteral("Hora")});
    // Clears the choice, so the combo opens blank until the user picks a presentation.
    cbApresentacao->SetItemIndex(-1);
    cbOrdem = Combo(
        QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
        {QStringLiteral("Data"), QStringLiteral("Valor Bruto"), QStringLiteral("Valor Líquido")});
}

TFormRelCompAcum::~TFormRelCompAcum() = default;

// Both combos go out as positions, and the product classification goes through the base's
// overload, named with its class because this method hides it.
void TFormRelCompAcum::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_FORN"), EditForn);
    TFormRelVendaBase::Parametros(p, Classif);
    p.Edit(QStringLiteral("P_MARCA"), EditMarca);
    p.Edit(QStringLiteral("P_FAM"), EditFam);
    p.Edit(QStringLiteral("P_PRO"), EditPro);
    p.Edit(QStringLiteral("P_APP"), EditApp);
    p.Indice(QStringLiteral("P_APR"), cbApresentacao->ItemIndex());
    // Despite its name, P_CLASSIF carries the sort order here, not the product classification: 0
    // for "Data", 1 for "Valor Bruto", 2 for "Valor Líquido".
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
}

// --- supplier list -----------------------------------------------------------------------

TFormRelListaForn::TFormRelListaForn(QWidget *parent)
    : TFormRelBase(parent, QStringLiteral("FormRelListaForn"),
                   QStringLiteral("Lista de Fornecedor"), QStringLiteral("LISTA DE FORNECEDOR"))
{
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa);
    EditUF = Codigo(QStringLiteral("UF"), QStringLiteral("EditUF"), TLookupRel::Estado);
    EditMun = Codigo(QStringLiteral("Município"), QStringLiteral("EditMun"), TLookupRel::Municipio);
    EditForn = Codigo(QStringLiteral("Fornecedor"), QStringLiteral("EditForn"),
                      TLookupRel::FornecedorCNPJ);
    EditRA = Codigo(QStringLiteral("Ramo de Atividade"), QStringLiteral("EditRA"),
                    ConsultaTipoFornecedor());
    cbSTAForn =
        Combo(QStringLiteral("Situação"), QStringLiteral("cbSTAForn"),
              {QStringLiteral("Todos"), QStringLiteral("Ativos"), QStringLiteral("Inativos")});
    cbGrupo = Combo(QStringLiteral("Agrupamento"), QStringLiteral("cbGrupo"),
                    {QStringLiteral("Geral"), QStringLiteral("UF-Município")});
    cbOrdem = Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
                    {QStringLiteral("Razão Social"), QStringLiteral("Fantasia")});
    // GrupoData creates the two dates and their check box together; the lines below give them the
    // object names of this screen.
    Cadastro = GrupoData(QStringLiteral("Dt. Cadastro"), QString());
    Cadastro.De->setObjectName(QStringLiteral("dtCadDe"));
    Cadastro.Ate->setObjectName(QStringLiteral("dtCadAte"));
    // A second pointer to the group's own check box, not another control: a change through cbCad
    // is also a change to Cadastro.Qualquer.
    cbCad = Cadastro.Qualquer;
    cbCad->setObjectName(QStringLiteral("cbCad"));
    // Starts checked, so P_DTQD reflects a checked box until the user clears it.
    cbCad->SetChecked(true);
}

TFormRelListaForn::~TFormRelListaForn() = default;

void TFormRelListaForn::Parametros(TPedidoRelatorio &p) const
{
    p.Edit(QStringLiteral("P_EMP"), EditEmp);
    p.Edit(QStringLiteral("P_UF"), EditUF);
    p.Edit(QStringLiteral("P_MUN"), EditMun);
    p.Indice(QStringLiteral("P_FORNBLOQ"), cbSTAForn->ItemIndex());
    p.Indice(QStringLiteral("P_AGRUP"), cbGrupo->ItemIndex());
    p.Indice(QStringLiteral("P_ORDEM"), cbOrdem->ItemIndex());
    // The state of the check box travels in its own parameter, and DeAte is called whether or not
    // the box is checked.
    p.Marca(QStringLiteral("P_DTQD"), cbCad, QStringLiteral("S"), QStringLiteral("N"));
    DeAte(p, Cadastro);
    p.Edit(QStringLiteral("P_FORN"), EditForn);
    p.Edit(QStringLiteral("P_RA"), EditRA);
}

// --- production: losses, raw-material consumption, entries -------------------------------

TFormRelRelacaoPerdas::TFormRelRelacaoPerdas(QWidget *parent)
    : TFormRelRelacaoPerdas(parent, QStringLiteral("FormRelRelacaoPerdas"),
                            QStringLiteral("Relatório Relação de Perdas - Produção"),
                            QStringLiteral("ov_relacao_perdas"))
{
}

// Shared by the three production screens. The heading is the title in capitals, accents included,
// so "Relatório Entrada de Produção" becomes "RELATÓRIO ENTRADA DE PRODUÇÃO". The report name is
// kept in relatorio_, which NomeRelatorio returns, so a screen of this family needs no override of
// its own.
TFormRelRelacaoPerdas::TFormRelRelacaoPerdas(QWidget *parent, const QString &nomeObjeto,
                                             const QString &titulo, const QString &relatorio)
    : TFormRelEstoqueBase(parent, nomeObjeto, titulo, titulo.toUpper()), relatorio_(relatorio)
{
    Periodo = GrupoData(QStringLiteral("Período"), QString(), {}, QString(), false);
    // As in the purchase suggestion, the call fills EditEmpDes as well, and Parametros passes both
    // edits on.
    EditEmp = Codigo(QStringLiteral("Empresa"), QStringLiteral("EditEmp"), TLookupRel::Empresa,
                     true, &EditEmpDes);
    Filtros = FiltrosProduto(ConsultaLookupRel(TLookupRel::Marca), false);
    // The same renaming as in the purchase suggestion, so both screens use one spelling for this
    // edit.
    Filtros.Classif.EditScat->setObjectName(QStringLiteral("EditSCat"));
    cbOrdem =
        Combo(QStringLiteral("Ordem"), QStringLiteral("cbOrdem"),
              {QStringLiteral("Produto"), QStringLiteral("Quantidade"), QStringLiteral("Custo")});
}

TFormRelRelacaoPerdas::~TFormRelRelacaoPerdas() = default;

// The consumption and entry screens inherit this method unchanged, so a parameter added, renamed
// or removed here affects all three reports.
void TFormRelRelacaoPerdas::Parametros(TPedidoRelatorio &p) const
{
    DeAte(p, Periodo);
    p.Lista(QStringLiteral("P_EMP"), EditEmp, EditEmpDes);
    // Sends the whole group of product filters in one call; the class name reaches the base's
    // overload, which this method hides.
    TFormRelEstoqueBase::Parametros(p, Filtros);
    // As in accumulated purchases, P_CLASSIF is the sort order: 0 for "Produto", 1 for
    // "Quantidade", 2 for "Custo".
    p.Indice(QStringLiteral("P_CLASSIF"), cbOrdem->ItemIndex());
}

// Adds no controls of its own: the shared constructor builds the filters, and the three texts
// passed to it are all that sets this screen apart.
TFormRelConsumoMateriaPrima::TFormRelConsumoMateriaPrima(QWidget *parent)
    : TFormRelRelacaoPerdas(parent, QStringLiteral("FormRelConsumoMateriaPrima"),
                            QStringLiteral("Relatório Consumo de Matéria Prima"),
                            QStringLiteral("ov_consumo_materia_prima"))
{
}

// Works like the consumption screen. If this report ever needs a filter of its own, it must
// override Parametros and call the inherited one first, or the shared parameters would be lost.
TFormRelEntradaProducao::TFormRelEntradaProducao(QWidget *parent)
    : TFormRelRelacaoPerdas(parent, QStringLiteral("FormRelEntradaProducao"),
                            QStringLiteral("Relatório Entrada de Produção"),
                            QStringLiteral("ov_entrada_producao"))
{
}
