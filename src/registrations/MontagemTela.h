#pragma once

// Building blocks of the registration screens' layouts built in code.

#include "platform/db/DBTypes.h"

#include <QList>

#include <QString>
#include <QStringList>
#include <initializer_list>

// A literal of the screens' texts (UTF-8 source) as a QString.
inline QString Txt(const char *s)
{
    return QString::fromUtf8(s);
}

class QHBoxLayout;
class QObject;
class QWidget;
class TDataSet;
class TField;
class TQuery;
class TUpdateSQL;
class TDataSource;
class TDBCheckBox;
class TDBGrid;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TSpeedButton;

// A data-aware edit named and bound to its field (length and width when above 0), with the
// usual focus colours unless `destaque` is off (a code edit, whose lookup takes its enter and
// exit).
TDBEdit *NovoDBEdit(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                    int maximo = 0, int largura = 0, bool destaque = true);
// A data-aware check box storing "S" checked and "N" unchecked.
TDBCheckBox *NovoDBCheck(QWidget *pai, const char *nome, TDataSource *fonte, const char *campo,
                         const QString &titulo);
// A data-aware radio group: its items and the values they store, in `colunas` columns (the
// group's own default when 0).
TDBRadioGroup *NovoDBRadio(QWidget *pai, const char *nome, const QString &titulo,
                           TDataSource *fonte, const char *campo, const QStringList &itens,
                           const QStringList &valores, int colunas = 0);
// The party's "Situação" (DBRadioGroupSituacao on parsit): "Ativo" (A) or "Inativo" (I).
TDBRadioGroup *NovaSituacaoParceiro(QWidget *pai, TDataSource *fonteParceiro);
// The "..." list button beside a code edit, disabled until the screen edits.
TSpeedButton *NovoBotaoLista(QWidget *pai, const char *nome, const QString &dica);
// The read-only description edit beside a code edit.
TEdit *NovaDescricao(QWidget *pai, const char *nome);
// A grid column: its field, title (UTF-8) and width in pixels.
struct TColunaGradeTela
{
    const char *Campo;
    const char *Titulo;
    int Largura;
};
// A grid named and on its source, with those columns.
TDBGrid *GradeColunas(QWidget *pai, const char *nome, TDataSource *fonte,
                      std::initializer_list<TColunaGradeTela> colunas);
// A read-only grid named on its source with its columns (field, title); an empty title keeps
// the field's own when `rotuloDoCampo`.
TDBGrid *GradeSomenteLeitura(QWidget *pai, const QString &nome, TDataSource *fonte,
                             const QList<QPair<QString, QString>> &colunas,
                             bool rotuloDoCampo = false);
// A row of controls in which the plain edits (descriptions) take the spare width.
QHBoxLayout *LinhaControles(const QList<QWidget *> &controles);

// A screen's own registration dataset in two steps around its fields: the query named and on
// its statement; then, the fields added, its changes cached for its update object (named
// `nomeUpdate`, with `exclusao` as its delete statement when given) and the registration source
// (`nomeFonte`) on it.
TQuery *NovaQueryCadastro(QObject *dono, const QString &nome, const QString &sql);
TDataSource *ConcluiQueryCadastro(QObject *dono, TQuery *query, TUpdateSQL *&update,
                                  const QString &nomeUpdate, const QString &nomeFonte,
                                  const QString &exclusao = QString());
// A field of a screen's dataset with its label and its page (the tag).
TField &NovoCampo(TDataSet *dataSet, const char *nome, TFieldType tipo, int tamanho,
                  const QString &rotulo, int pagina = 0);
// A field as a row of a table: its name, type, size, label (UTF-8) and whether it is required.
struct TCampoTela
{
    const char *Nome;
    TFieldType Tipo;
    int Tamanho;
    const char *Rotulo;
    bool Obrigatorio = false;
};
// The fields of the table added in order, on page `pagina` (NovoCampo).
void NovosCampos(TDataSet *dataSet, int pagina, std::initializer_list<TCampoTela> campos);

// The statements of a code lookup on one table, for kind 1 (the descriptions by the code given
// as `parametro`) and kind 2 (the code as "Código", the descriptions and `extras`, by the text
// of the order column); `condicao`, when given, narrows both. Other kinds leave `sql` alone.
void SQLLookupTabela(int tipo, QString &sql, const QString &tabela, const QString &descricoes,
                     const QString &chave, const QString &ordem, const QString &condicao = {},
                     const QString &extras = {}, const QString &parametro = QStringLiteral(":0"));
