/*
 * Moves the selection along an order list's editable columns and copies an operation's kind and
 * status into the current row, whose colour follows from the kind. The functions keep no state of
 * their own and work on the grid or dataset passed in.
 */
#include "pos/ListaPedidosBalcao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"

void AvancaColunaEditavelBalcao(TDBGrid &grade, const std::function<bool(int)> &editavel)
{
    TDataSet *lista = grade.DataSet();
    if (!lista || !lista->Active() || lista->IsEmpty())
        return;
    const int total = grade.Columns().Count();
    const auto proxima = [&editavel, total](int de) {
        for (int c = de; c < total; ++c)
            if (editavel(c))
                return c;
        return -1;
    };
    int coluna = proxima(grade.SelectedIndex() + 1);
    // With columns 9 and 12 editable and 12 selected, the search from 13 gives -1: the row is
    // posted, the list advances and the search restarts at 0.
    if (coluna < 0) {
        lista->CheckBrowseMode();
        lista->Next();
        coluna = proxima(0);
    }
    if (coluna >= 0)
        grade.SetSelectedIndex(coluna);
}

TColor CorEspecieOperacao(const QString &especie)
{
    const QString e = especie.trimmed();
    if (e == QLatin1String("NF"))
        return clGreen;
    if (e == QLatin1String("CF"))
        return clBlue;
    return clBlack;
}

void AtualizaDadosOperacao(TDataSet &lista)
{
    const Variant operacao =
        RetornaValorSQL(QStringLiteral("select opnfesp, opnfsta from opnf where opnfcod = :0"),
                        lista.FieldByName(QStringLiteral("opnfcod")).Value());
    // A row already in edit or insert keeps its state; the values written below stay pending for
    // the caller to post.
    if (lista.State() != dsEdit && lista.State() != dsInsert)
        lista.Edit();
    lista.FieldByName(QStringLiteral("opnfesp")).SetAsString(operacao[0].AsString());
    lista.FieldByName(QStringLiteral("opnfsta")).SetAsString(operacao[1].AsString());
}
