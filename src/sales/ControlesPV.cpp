#include "sales/ControlesPV.h"

#include <QStringList>

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"

TEdit *CriaExibicao(QWidget *pai, const QString &nome)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->SetReadOnly(true);
    return e;
}

TDBGrid *CriaGradeLeitura(QWidget *pai, const QString &nome, TDataSource *fonte)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    return g;
}

void AdicionaColunas(TDBGrid &grade,
                     std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    for (const auto &[campo, titulo] : colunas) {
        TColumn *c = grade.Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
}

void DeclaraCamposDinheiro(TQuery &consulta, std::initializer_list<const char *> campos)
{
    const QString formato = QStringLiteral("#,##0.00");
    for (const char *c : campos)
        consulta.AddField(QString::fromLatin1(c), ftFloat)
            .SetDisplayFormat(formato)
            .SetEditFormat(formato);
}

TDBEdit *CriaCampoPV(QWidget *pai, const QString &nome, TDataSource *fonte, const QString &campo,
                     int largura)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TBitBtn *CriaBotaoPV(QWidget *pai, const QString &nome, const QString &caption)
{
    auto *b = new TBitBtn(pai);
    b->SetName(nome);
    b->SetCaption(caption);
    b->setMaximumWidth(caption.size() > 3 ? 120 : 26);
    return b;
}

void MontaComandosItensPV(TUpdateSQL &us, std::initializer_list<const char *> colunas)
{
    QStringList sets;
    QStringList nomes;
    QStringList valores;
    for (const char *c : colunas) {
        const QString nome = QString::fromLatin1(c);
        sets << nome + QStringLiteral(" = :") + nome;
        nomes << nome;
        valores << QLatin1Char(':') + nome;
    }
    const QString chave =
        QStringLiteral(" where pvipvempparcod = :OLD_pvipvempparcod and pvipvcod = :OLD_pvipvcod "
                       "and pviprocod = :OLD_pviprocod and pviuvessegcod = :OLD_pviuvessegcod");
    us.ModifySQL().SetText(QStringLiteral("update pvi set ") + sets.join(QStringLiteral(", ")) +
                           chave);
    us.InsertSQL().SetText(QStringLiteral("insert into pvi (") + nomes.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (") + valores.join(QStringLiteral(", ")) +
                           QStringLiteral(")"));
    us.DeleteSQL().SetText(QStringLiteral("delete from pvi") + chave);
}
