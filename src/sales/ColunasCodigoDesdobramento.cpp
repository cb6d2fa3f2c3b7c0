/*
 * Handles the code columns of a grid, where the user types a code and the column to its right
 * shows the description. Registra notes the selected cell's text, and Busca later looks the code
 * up only if that text has changed; Lista opens the list of codes when space is pressed. Both take
 * their statements from Sql, which uses the function given to the constructor or, without one,
 * SQLColunaCodigoDesdobramento. Registra has to run when a cell is entered, or Busca compares with
 * the text of another one. A separate confirmation about pending instalments closes the file.
 */
#include "sales/ColunasCodigoDesdobramento.h"

#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/Listagens.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"

namespace {

// Each code goes by two field names, one starting with "cpr" and one with "doc"; either matches,
// in any letter case.
bool CodigoDesdobramentoEntre(const QString &campo, const char *a, const char *b)
{
    return campo.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
           campo.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// No grid or no selected field gives an empty name, for which SQLColunaCodigoDesdobramento has no
// statement.
QString CampoDesdobramentoSelecionado(TDBGrid *grade)
{
    TField *campo = grade ? grade->SelectedField() : nullptr;
    return campo ? campo->FieldName() : QString();
}

QString TextoDesdobramentoSelecionado(TDBGrid *grade)
{
    TField *campo = grade ? grade->SelectedField() : nullptr;
    return campo ? campo->Text() : QString();
}

// The field of the column right after the selected one, which describes its code.
TField *DescricaoCodigoDesdobramento(TDBGrid *grade)
{
    // Relies on the column order of the grid. With 5 columns and index 3 selected it returns the
    // field of column 4; with index 4 selected there is no next column and it returns null. Unlike
    // the two helpers above, it needs a grid.
    const int coluna = grade->SelectedIndex() + 1;
    return coluna < grade->Columns().Count() ? grade->Columns()[coluna]->Field() : nullptr;
}

} // namespace

// Type 1 gives the statement that finds the description of one exact code, and type 2 the one that
// lists codes matching a LIKE pattern, with the code cast to text for the comparison. Both take
// their value as :0. Another type or an unknown field gives an empty string.
QString SQLColunaCodigoDesdobramento(const QString &campo, int tipo)
{
    if (tipo != 1 && tipo != 2)
        return QString();
    const bool codigo = tipo == 1;
    if (CodigoDesdobramentoEntre(campo, "cprpgtccod", "doctccod"))
        return codigo ? QStringLiteral("Select tcdes from tc where tccod = :0")
                      : QStringLiteral("Select tccod as Código,tcdes as Descrição from tc where "
                                       "cast(tccod as varchar(254)) Like :0 order by tccod");
    if (CodigoDesdobramentoEntre(campo, "cprpgbancod", "docbancod"))
        return codigo ? QStringLiteral("Select bandes from ban where bancod = :0")
                      : QStringLiteral("Select bancod as Código,bandes as Descrição from ban "
                                       "where cast(bancod as varchar(254)) Like :0 order by "
                                       "bancod");
    // Both statements leave out accounts with status 'I', so an account hidden from the list is
    // not found by typing its code either.
    if (CodigoDesdobramentoEntre(campo, "cpr_conta_id", "doc_conta_id"))
        return codigo ? QStringLiteral("Select distinct conta_descricao from conta where conta_id "
                                       "= :0 and conta_status<>'I' ")
                      : QStringLiteral("Select distinct conta_id as Código,conta_descricao as "
                                       "Descrição, gc_descricao as grupo from conta join "
                                       "grupo_conta on conta_gc_id = gc_id where cast(conta_id "
                                       "as varchar(254)) Like :0 and conta_status<>'I' order by "
                                       "conta_id");
    if (CodigoDesdobramentoEntre(campo, "cpr_cc_id", "doc_cc_id")) {
        // The level is the program's own number, read at start-up.
        const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
        // The level is joined to the text as a formatted number, which leaves :0 as the only
        // parameter, as in the other statements. This list is ordered by description, the others
        // by code.
        return codigo ? QStringLiteral("Select distinct cc_descricao from centro_custo where cc_id "
                                       "= :0 and cc_nivel = ") +
                            nivel
                      : QStringLiteral("Select distinct cc_id as Código,cc_descricao as Descrição "
                                       "from centro_custo where cast(cc_id as varchar(254)) Like "
                                       ":0 and cc_nivel = ") +
                            nivel + QStringLiteral(" order by cc_descricao");
    }
    return QString();
}

// The grid is kept as a pointer and must outlive this object.
TColunasCodigoDesdobramento::TColunasCodigoDesdobramento(TDBGrid *grade, const QStringList &campos,
                                                         TSQL sql)
    : grade_(grade), campos_(campos), sql_(std::move(sql))
{
}

bool TColunasCodigoDesdobramento::NaColunaCodigo() const
{
    return campos_.contains(CampoDesdobramentoSelecionado(grade_), Qt::CaseInsensitive);
}

void TColunasCodigoDesdobramento::Registra()
{
    registrado_ = TextoDesdobramentoSelecionado(grade_);
}

// Compares with whichever cell is selected now, so the answer is meaningful only if Registra ran
// on that same cell.
bool TColunasCodigoDesdobramento::Alterada() const
{
    return TextoDesdobramentoSelecionado(grade_) != registrado_;
}

QString TColunasCodigoDesdobramento::Sql(int tipo) const
{
    const QString campo = CampoDesdobramentoSelecionado(grade_);
    return sql_ ? sql_(campo, tipo) : SQLColunaCodigoDesdobramento(campo, tipo);
}

void TColunasCodigoDesdobramento::Busca()
{
    TDataSet *dados = grade_->DataSource() ? grade_->DataSource()->DataSet() : nullptr;
    // Outside edit or insert the dataset cannot take a description, so nothing is looked up. An
    // unchanged code is skipped too.
    if (!dados || (dados->State() != dsEdit && dados->State() != dsInsert) || !NaColunaCodigo() ||
        !Alterada())
        return;
    // The list statement goes before the exact one. Registering afterwards makes the resulting
    // text the new reference, so a second call on the same cell does not repeat the search.
    BuscaCodigoGrid(grade_, {DescricaoCodigoDesdobramento(grade_)}, true, Sql(2), Sql(1));
    Registra();
}

bool TColunasCodigoDesdobramento::Lista(QChar &key)
{
    if (key != QLatin1Char(' ') || !NaColunaCodigo())
        return false;
    // Clears the key so that the space that opened the list is not also typed into the cell. For
    // other keys or columns the key is left as it was and the result is false.
    key = QChar();
    MostraListagemGrid(grade_, {DescricaoCodigoDesdobramento(grade_)}, true, true, Sql(2));
    return true;
}

// Asks without checking anything itself, so the caller decides when instalments are pending. Any
// answer other than yes, including closing the dialog, counts as no.
bool ConfirmaCarregamentoPendente()
{
    return MostraMensagem(QStringLiteral("Carregamento ainda possui parcelas não efetivadas. "
                                         "Continuar mesmo assim?"),
                          MENS_CONFIRMACAO) == mrYes;
}
