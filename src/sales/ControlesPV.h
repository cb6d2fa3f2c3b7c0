#pragma once

#include "platform/db/DBTypes.h"

#include <QString>

class TDataSet;

#include <initializer_list>
#include <utility>

class QGridLayout;
class QWidget;
class TBitBtn;
class TDataSource;
class TDBEdit;
class TDBCheckBox;
class TDBRadioGroup;
class TUpdateSQL;
class TDBGrid;
class TEdit;
class TField;
class TLabel;
class TQuery;

// Small builders of the order screens' controls and datasets.

// A read-only edit that shows a value.
TEdit *CriaExibicao(QWidget *pai, const QString &nome);
// A read-only grid over a source.
TDBGrid *CriaGradeLeitura(QWidget *pai, const QString &nome, TDataSource *fonte);
// Grid columns by field name and title, in order.
void AdicionaColunas(TDBGrid &grade,
                     std::initializer_list<std::pair<const char *, const char *>> colunas);
// The invoice grid "DBGridNF" of an order screen's client history over `fonte`, with the
// columns the screens share, from "Empresa" to "Opnf.Tipo" (a screen adds its own after them).
TDBGrid *CriaGradeNotasHistoricoPV(QWidget *pai, TDataSource *fonte);
// A data-aware edit on a field (at most `largura` pixels wide when given).
TDBEdit *CriaCampoPV(QWidget *pai, const QString &nome, TDataSource *fonte, const QString &campo,
                     int largura = 0);
// A code row of an order header on `linha` of `grade`: its caption (column 0), the data-aware
// code edit over `campo` (90 pixels), the list button and the description edit.
struct TLinhaCodigoPV
{
    TLabel *Rotulo;
    TDBEdit *Codigo;
    TBitBtn *Botao;
    TEdit *Descricao;
};
TLinhaCodigoPV CriaLinhaCodigoPV(QGridLayout *grade, int linha, QWidget *pai, TDataSource *fonte,
                                 const char *rotulo, const char *nome, const char *campo,
                                 const char *botao, const char *descricao);
// A query of the screen over `sql` on the shared connection (`nome`) with its data source
// (`nomeFonte`, returned in `fonte`).
TQuery *CriaLeituraPV(QObject *dono, const char *nome, const char *nomeFonte, const QString &sql,
                      TDataSource *&fonte);
// A persistent field of a query with its label and display format (each only when not empty).
TField &CampoRotuladoPV(TQuery &consulta, const char *nome, TFieldType tipo, const char *rotulo,
                        const char *formato = "");
// A button with its caption ("..." for a list button).
TBitBtn *CriaBotaoPV(QWidget *pai, const QString &nome,
                     const QString &caption = QStringLiteral("..."));
// The update, insert and delete statements of an order line over `colunas`, by the key company,
// order, product and packaging subsegment (the old values for update and delete); the line's
// pviseq is left to the insert trigger.
void MontaComandosItensPV(TUpdateSQL &us, std::initializer_list<const char *> colunas);
// The same with the line named by `chave` (a where clause over :OLD_ values); `soInsercao`
// are written by the insert only, and `exclusao` (the key when empty) names the deleted line.
void MontaComandosItensPV(TUpdateSQL &us, std::initializer_list<const char *> colunas,
                          const QString &chave, std::initializer_list<const char *> soInsercao,
                          const QString &exclusao = QString());
// "Tipo de Frete" over pvtipofrete in four columns: "Emitente" 0, "Destinatário" 1, "Terceiros"
// 2, "Sem Frete" 9.
TDBRadioGroup *CriaTipoFretePV(QWidget *pai, TDataSource *fonte);
// The read-only check box of the order's block (pvbloq "S"/"N").
TDBCheckBox *CriaBloqueioPV(QWidget *pai, TDataSource *fonte, const QString &caption);

// The totals strip of an order screen: controls side by side, each under its caption, over the
// order's data source; the discount hint ("Este valor de desconto será aplicado
// proporcionalmente nos Itens da Nota Fiscal") on the fields that take it.
class TFaixaTotaisPV
{
public:
    TFaixaTotaisPV(QWidget *painel, TDataSource *fonte);
    // An edit the user types in.
    TEdit *Edit(const char *nome, const char *rotulo);
    // A read-only display.
    TEdit *Exibicao(const char *nome, const char *rotulo);
    // A field of the order; `dica`: with the discount hint.
    TDBEdit *Campo(const char *nome, const char *campo, const char *rotulo, bool dica = false);

private:
    void Poe(const char *rotulo, QWidget *controle);
    QWidget *painel_;
    QGridLayout *grade_;
    TDataSource *fonte_;
    int coluna_ = 0;
};

// The key of the lines that carry a sequence: company, order, packaging and sequence.
extern const QString ChaveLinhaSequenciaPV;
// Calculated money fields of a query (name and label), "#,##0.00".
void CamposCalculadosDinheiroPV(
    TQuery &consulta, std::initializer_list<std::pair<const char *, const char *>> campos);
// The telesales line's calculated values (fields of CamposCalculadosDinheiroPV): ValorTotal =
// pviqtde × pvivvate, VlTotalAte = pviqtdeate × pvivvate, ValorUnit = pvivvate / pviuvemult (0
// without a multiplier above 0), Desconto = pvivv − pvivvate and DescontoPerc its share of pvivv
// (0 without pvivv above 0), the last three at two decimals.
void CalculaValoresItemPV(TDataSet &linha);
// Money fields of a query: "#,##0.00".
void DeclaraCamposDinheiro(TQuery &consulta, std::initializer_list<const char *> campos);
