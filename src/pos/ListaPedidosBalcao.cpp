#include "pos/ListaPedidosBalcao.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"

TQuery *ListaBalcao(QObject *dono, const QString &nome)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    q->SetCachedUpdates(true);
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    q->BeforeDelete = [](TDataSet &) { Abort(); };
    return q;
}

void DeclaraCamposBalcao(TQuery &query, std::span<const TCampoListaBalcao> campos,
                         const std::function<bool(const char *)> &gravavel)
{
    for (const TCampoListaBalcao &c : campos) {
        TField &f = query.AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.SetReadOnly(!gravavel(c.nome));
        // The grids' painter shows numbers in their edit format.
        if (c.valor)
            f.SetDisplayFormat(FormatoValorBalcao).SetEditFormat(FormatoValorBalcao);
    }
}

TDBGrid *GradeBalcao(QWidget *pai, const QString &nome, TDataSource *fonte,
                     std::span<const TColunaListaBalcao> colunas)
{
    auto *grade = new TDBGrid(pai);
    grade->SetName(nome);
    grade->SetDataSource(fonte);
    for (const TColunaListaBalcao &c : colunas) {
        TColumn *coluna = grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        coluna->SetReadOnly(true);
    }
    return grade;
}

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
    if (lista.State() != dsEdit && lista.State() != dsInsert)
        lista.Edit();
    lista.FieldByName(QStringLiteral("opnfesp")).SetAsString(operacao[0].AsString());
    lista.FieldByName(QStringLiteral("opnfsta")).SetAsString(operacao[1].AsString());
}
