#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <QStringList>

class TButton;
class TCheckBox;
class TDataSource;
class TDBGrid;
class TGroupBox;
class TQuery;
class TRadioGroup;

// "Gerenciador de Impressão": the layouts that `gerimpr` registers for a print operation, the
// chosen one printed either as a request to the Jasper viewer (tipo 'J', in the output format
// chosen) or by the program's text layout of the operation (RotinasTextoGerImpr.h), with the
// parameter text turned into SQL conditions.
class TFormGerImpr : public TForm
{
    Q_OBJECT
public:
    explicit TFormGerImpr(QWidget *parent = nullptr);

    // Set by the opener before the dialog is shown. The text branch rewrites Parametros into its
    // conditions.
    QString Operacao;
    QString Parametros;

    // Runs the layout query of Operacao ("order by gerimprcodigo") and places the cursor on the
    // first layout marked 'S', else on the last one. False when the operation has no layout.
    bool CarregaLayouts();

    // The Jasper request's arguments: ArgumentosJasper of Parametros and the logged user's
    // party code (none when the party does not exist). "Exibe parametros" shows them one per
    // line.
    QStringList MontaParametrosJasper() const;
    // The viewer's arguments of a request: one per "NAME=value" piece of `parametros` (cut at
    // "&", empty pieces dropped), its value percent-decoded once (callers encode values with
    // MontaParametroURL or pass plain codes and dates), so a value holding blanks or "&" stays
    // one argument; then "P_USU=" + `usuario` when it is not empty.
    static QStringList ArgumentosJasper(const QString &parametros, const QString &usuario);
    // Parametros cut at "&", each piece through MontaCondicaoParametro, joined.
    static QString MontaCondicoesSQL(const QString &parametros, const QStringList &nomes);
    // NAME=value as a condition: nothing without "=", for value "0" or for a name outside
    // `nomes`; " and NAME in (list) " for a comma list (no trailing blank), " and NAME = value "
    // otherwise. A name that is not "P_" + letters and digits, or a value that is not digits
    // (or codes separated by commas), raises Exception "Parâmetro de impressão inválido: " +
    // the piece: such a text never reaches SQL.
    static QString MontaCondicaoParametro(const QString &parametro, const QStringList &nomes);
    // The output format of the radio group's item: "VIS", "XLS", "PDF", "TXT", "CSV", "HTML",
    // "DOCX", "IMPR".
    static QString FormatoSaida(int item);

    void FormShow(QObject *sender);
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
    void DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift);
    void QueryLayoutsAfterScroll(TDataSet *dataSet);
    void BtnImprimirClick(QObject *sender);

    TQuery *QueryLayouts;
    TDataSource *DsLayouts;
    TGroupBox *GBLayout;
    TDBGrid *DBGrid1;
    TRadioGroup *RGFormato;
    TCheckBox *CBExibeParametros;
    TButton *BtnImprimir;

private:
    void ImprimeJasper();
    void ImprimeTexto();
};

// The print manager while it is shown (null otherwise).
extern QPointer<TFormGerImpr> FormGerImpr;

// The print manager's entry (registered with RegistrarGerenciadorImpressao): an operation
// without layouts says "Relatório ainda não disponível nesta versão: " + operation and gives
// false; otherwise the dialog is shown modally and the answer is true.
bool AbreFormGerImpr(const QString &operacao, const QString &parametros);
