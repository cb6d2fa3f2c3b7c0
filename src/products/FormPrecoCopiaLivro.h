#pragma once

#include "platform/ui/Form.h"

#include <QList>
#include <QPointer>
#include <QString>

class TBitBtn;
class TColumn;
class TCriadorLookup;
class TDBGrid;
class TDataSource;
class TEdit;
class TLabel;
class TQuery;

// "Copiar Precificação [13.10.25.1]": the base price book and the target books its prices are
// copied into. The dialog reads the books and writes nothing; when confirmed, LivroBase holds
// the base code and LivrosAlvo the targets as "(0,3,7)" (the 0, no book's code, keeps the list
// valid with one target). The price grid does the copy (CopiaLivroPreco).
class TFormPrecoCopiaLivro : public TForm
{
    Q_OBJECT
public:
    explicit TFormPrecoCopiaLivro(QWidget *parent = nullptr);

    bool Confirmado = false;
    QString LivroBase;
    QString LivrosAlvo;

    TEdit *EditLPCod;
    TBitBtn *bbLP;
    TEdit *EditLPDes;
    TDBGrid *DBGridLP;
    TQuery *QueryLP;
    TDataSource *DsLP;
    TLabel *lbQtdeProd;
    TBitBtn *bbCopiar;
    TCriadorLookup *LookupLP;

    // The statements of the base book's lookup (tipo 1 by code, 2 the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The targets: every book but the base, unmarked.
    void AbreLivrosAlvo();
    bool ValidaCopia();
    void bbCopiarClick(QObject *sender);
    void bbLPClick(QObject *sender);
    void DBGridLPDblClick(QObject *sender);
    void DBGridLPTitleClick(TColumn *coluna);
    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void FormKeyPress(QObject *sender, QChar &key);

    // The codes of LivrosAlvo without the leading 0 ("(0,3,7)" gives 3 and 7).
    static QList<int> CodigosLivros(const QString &lista);

private:
    void MarcaLinha(const QString &marca);
};

extern QPointer<TFormPrecoCopiaLivro> FormPrecoCopiaLivro;

// Copies the prices of the base book onto the target books for the given products, in one
// transaction: a target row that exists is updated (availability, commission, ideal margin,
// future and current prices, discount, increase; the altering user and the server time;
// acao "PRECIFICAÇÃO - CÓPIA DE LIVRO"; its other columns kept); a missing one is inserted with
// those columns, the inserting user and the server time. A product without a row in the base
// book is left alone, the base book is never a target. Everything bound; on failure nothing
// changes and the error passes on. Returns the number of rows written.
int CopiaLivroPreco(int livroBase, const QList<int> &livrosAlvo, const QList<int> &produtos);
