/*
 * Builds the parts of a stock query's filter page and turns a typed code into a statement
 * condition. The builders keep no state: each creates its controls under the parent it gets and
 * hands them back through the return value, reference arguments or pointers to the caller's
 * variables. A screen builds the page first, and when it runs the query it passes each code edit
 * to FiltroCodigoConsultaEstoque, which adds a condition only for an edit that holds text.
 */
#include "stock/FiltrosConsultaEstoque.h"

#include "core/controls/FiltrosTecla.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "products/FrameFormPrecoFiltros.h"
#include "stock/ControlesEstoque.h"

#include <QGridLayout>
#include <QHBoxLayout>

TPaginasConsultaEstoque CriaPaginasConsultaEstoque(QWidget *pai)
{
    TPaginasConsultaEstoque r;
    r.Paginas = new TPageControl(pai);
    r.Paginas->SetName(QStringLiteral("PageControl1"));
    r.Filtros = new TTabSheet(r.Paginas);
    r.Filtros->SetName(QStringLiteral("TabFiltros"));
    r.Filtros->SetCaption(QStringLiteral("Filtros"));
    r.Resultado = new TTabSheet(r.Paginas);
    r.Resultado->SetName(QStringLiteral("TabResultado"));
    r.Resultado->SetCaption(QStringLiteral("Resultado"));
    return r;
}

// `botao` alone decides on the list part: when it is given, `descricao` is written through as well
// and must not be null; when it is null, `descricao` and `nomeBotao` are not used and a stretch
// keeps the edit at the left.
TEdit *LinhaCodigoConsultaEstoque(QGridLayout *grade, int linha, QWidget *pai,
                                  const QString &rotulo, const QString &nome,
                                  const QString &nomeBotao, TSpeedButton **botao, TEdit **descricao)
{
    grade->addWidget(new TLabel(rotulo, pai), linha, 0);
    auto *h = new QHBoxLayout;
    TEdit *codigo = EditEstoque(pai, nome, 80, false);
    codigo->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    h->addWidget(codigo);
    if (botao) {
        *botao = BotaoEstoque(pai, nomeBotao);
        *descricao = EditEstoque(pai, nome + QStringLiteral("Des"), 0, true);
        h->addWidget(*botao);
        h->addWidget(*descricao, 1);
    } else
        h->addStretch(1);
    grade->addLayout(h, linha, 1);
    return codigo;
}

TGroupBox *CriaPeriodoConsultaEstoque(QWidget *pai, const QString &rotulo, TDateTimePicker *&dti,
                                      TDateTimePicker *&dtf, TCheckBox *&qualquerData)
{
    auto *periodo = new TGroupBox(QStringLiteral("Período"), pai);
    periodo->SetName(QStringLiteral("gbPeriodo"));
    auto *h = new QHBoxLayout(periodo);
    if (!rotulo.isEmpty())
        h->addWidget(new TLabel(rotulo, periodo));
    dti = new TDateTimePicker(periodo);
    dti->SetName(QStringLiteral("Dti"));
    dtf = new TDateTimePicker(periodo);
    dtf->SetName(QStringLiteral("Dtf"));
    qualquerData = new TCheckBox(QStringLiteral("Qualquer Data"), periodo);
    qualquerData->SetName(QStringLiteral("CheckQData"));
    h->addWidget(dti);
    h->addWidget(new TLabel(QStringLiteral("a"), periodo));
    h->addWidget(dtf);
    h->addWidget(qualquerData);
    h->addStretch(1);
    return periodo;
}

TGroupBox *CriaStatusConsultaEstoque(QWidget *pai, const QString &titulo,
                                     std::initializer_list<TStatusConsultaEstoque> caixas)
{
    auto *status = new TGroupBox(titulo, pai);
    status->SetName(QStringLiteral("gbStatus"));
    auto *h = new QHBoxLayout(status);
    // Each tuple carries the address of the caller's pointer, so the new box is stored straight
    // into the screen's variable. The boxes stand in the order of the list.
    for (auto [caixa, nome, texto] : caixas) {
        *caixa = new TCheckBox(QString::fromUtf8(texto), status);
        (*caixa)->SetName(QString::fromLatin1(nome));
        (*caixa)->SetChecked(true);
        h->addWidget(*caixa);
    }
    h->addStretch(1);
    return status;
}

void FiltroCodigoConsultaEstoque(TSQLParametrizado &sql, const TEdit *edit, const QString &linha,
                                 const char *nome)
{
    const QString texto = edit->Text().trimmed();
    if (texto.isEmpty())
        return;
    // The digit filter of the edit does not limit the length: 3000000000 is all digits but exceeds
    // an int, so the conversion fails and the text is refused instead of being bound as another
    // number.
    bool ok = false;
    const int codigo = texto.toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Código inválido: ") + texto);
    sql.Add(linha.arg(sql.Parametro(QString::fromLatin1(nome), codigo)));
}
