#include "sales_queries/UtilTelasConsulta.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "shell/ModeloPrivAcaoUsuario.h"

#include <QVBoxLayout>

TQuery *ConsultaPV(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QLatin1String(nome));
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    return q;
}

TDataSource *FonteConsultaPV(QObject *dono, TQuery *q)
{
    auto *ds = new TDataSource(dono);
    ds->SetDataSet(q);
    return ds;
}

TDBGrid *GradeConsultaPV(QWidget *pai, const char *nome, TDataSource *fonte,
                         const QList<QPair<const char *, const char *>> &colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(QLatin1String(nome));
    g->SetReadOnly(true);
    g->SetDataSource(fonte);
    for (const auto &c : colunas) {
        TColumn *coluna = g->Columns().Add();
        coluna->SetFieldName(QLatin1String(c.first));
        coluna->Title().SetCaption(QString::fromUtf8(c.second));
    }
    return g;
}

TComboBox *ComboConsultaPV(QWidget *pai, const char *nome, const QStringList &itens)
{
    auto *c = new TComboBox(pai);
    c->SetName(QLatin1String(nome));
    c->SetStyle(csDropDownList);
    c->Items().AddStrings(itens);
    c->SetItemIndex(0);
    return c;
}

TCheckBox *CheckConsultaPV(QWidget *pai, const char *nome, const QString &texto, bool marcado)
{
    auto *c = new TCheckBox(pai);
    c->SetName(QLatin1String(nome));
    c->SetCaption(texto);
    c->SetChecked(marcado);
    return c;
}

TEdit *EditConsultaPV(QWidget *pai, const char *nome, bool somenteLeitura)
{
    auto *e = new TEdit(pai);
    e->SetName(QLatin1String(nome));
    if (somenteLeitura) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
    }
    return e;
}

TToolBar *BarraConsultaPV(QWidget *pai, QVBoxLayout *coluna)
{
    auto *barra = new TToolBar(pai);
    barra->SetName(QStringLiteral("ToolBar1"));
    barra->SetShowCaptions(true);
    barra->SetButtonWidth(80);
    barra->SetButtonHeight(36);
    coluna->addWidget(barra);
    return barra;
}

TSpeedButton *BotaoLookupPV(QWidget *tela, QWidget *codigo)
{
    return tela->findChild<TSpeedButton *>(QStringLiteral("bb") + codigo->objectName());
}

QString SQLLookupClientePV(bool porCodigo)
{
    return porCodigo ? QStringLiteral("select pardes from par join cli on cliparcod = parcod "
                                      "where parcod=:0 and parsit<>'I'")
                     : QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as CPF from "
                                      "par join cli on cliparcod = parcod  where pardes like :0 "
                                      "and parsit<>'I' order by pardes;");
}

void RestringeAoProprioVendedor(TEdit *codigo, TEdit *nome, TCriadorLookup *lookup)
{
    if (ModeloPrivAcaoUsuario::VisualizarVendaDeTerceiros())
        return;
    codigo->SetText(QString::number(Sessao.CodigoUsuario));
    nome->SetText(RetornaValorSQL(QStringLiteral("select pardes as rca from par join rca on "
                                                 "rcaparcod = parcod and rcaparcod =:0 "),
                                  Sessao.CodigoUsuario)
                      .AsString());
    codigo->SetReadOnly(true);
    if (lookup && lookup->Botao())
        lookup->Botao()->setEnabled(false);
}

QStringList ParametrosRelatorioConsulta(const QList<QPair<QString, QString>> &parametros)
{
    TRelatorioJasper relatorio(QStringLiteral("x"));
    for (const auto &par : parametros)
        relatorio.AdicionarParametro(par.first, par.second);
    QStringList linhas = relatorio.Parametros();
    linhas.removeFirst(); // P_USU, which every report request starts with
    return linhas;
}

void ImprimeRelatorioConsulta(const QString &nome, const QStringList &parametros,
                              TFormatoRelatorio formato)
{
    TRelatorioVisualizador relatorio(nome);
    for (const QString &p : parametros) {
        const int igual = p.indexOf(QLatin1Char('='));
        relatorio.AdicionarParametro(p.left(igual), p.mid(igual + 1));
    }
    relatorio.Gerar(formato);
}
