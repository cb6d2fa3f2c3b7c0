#pragma once

#include "core/forms/FormBase.h"

#include <QDate>
#include <QPointer>
#include <QString>
#include <QStringList>

class TBitBtn;
class TColumn;
class TDataSource;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TQuery;

// "Conciliação de Movimentação de Caixa": the movements the cash statement marked on one bank
// account that uses bank statements, matched to one statement line (cxmvofx) of the same
// register and nature posted within two days of the comparison date. The statement creates it
// (one instance, FormExtOFX), hands it the selection lines and fills the boxes, shows it
// modally and then reads Confirmou and the two totals.
class TFormExtOFX : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormExtOFX(QWidget *parent = nullptr);
    ~TFormExtOFX() override;

    TEdit *EditCxmvV;   // "Valor"
    TEdit *EditCxcod;   // hidden: the register
    TEdit *EditTipo;    // "Tipo": "CREDITO" or "DEBITO"
    TEdit *EditParDes;  // "Parceiro": the count of titles
    TEdit *EditDtComp;  // "Dt.Comp.": the comparison date, dd/mm/yyyy
    TEdit *EditDtComp2; // hidden
    TEdit *EditCob;     // "Tipo Cob."
    TEdit *EditCxmvCod; // "Cód"
    TLabel *LabelFiltro;
    TGroupBox *GroupBoxTitulos, *GroupBoxOfx, *GroupBoxOfxDet;
    TQuery *QSelectedCxmv;
    TDataSource *DsSelectedCxmv;
    TDBGrid *DBGridSelectedCxmv;
    TQuery *QCxmvOfx; // the daily summary
    TDataSource *DsCxmvOfx;
    TDBGrid *DBGrid1;
    TQuery *QCxmvOfxDet; // the lines of the summary's row
    TDataSource *DsCxmvOfxDet;
    TDBGrid *DBGrid2;
    TLabel *LabelTotalTitulos, *LabelTotalOfx, *LabelDiferenca;
    TBitBtn *bbImprimir; // "&Conciliar"

    // The selection lines (LinhaSelecao), handed over by the statement before the screen shows.
    QStringList Selecao;
    // Set when a reconciliation was confirmed, with the credit and debit totals it stamped.
    bool Confirmou = false;
    double TotalCredito = 0;
    double TotalDebito = 0;

    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;

    void CarregaTitulosSelecionados();
    void QCxmvOfxAfterScroll();
    void DBGrid2DblClick(QObject *sender);
    void DBGridSelectedCxmvDblClick(QObject *sender);
    void DBGridSelectedCxmvTitleClick(TColumn *coluna);
    void AtualizaCandidatosOFX();
    void AtualizaTotais();
    void bbImprimirClick(QObject *sender);

    int OfxEscolhido() const { return ofxCod_; }
    double ValorOfxEscolhido() const { return ofxValor_; }

    // One movement as the statement hands it over: code, company, value ("%f", decimal
    // comma), nature text, register, reconciliation date (yyyy-mm-dd) and party name, joined
    // by "|".
    static QString LinhaSelecao(int codigo, int empresa, double valor, const QString &natureza,
                                int caixa, const QDate &conciliacao, const QString &parceiro);
    // The fields of a line as the delimited-text rule reads them: a field ends at the
    // delimiter or at any character below "!" (so a blank ends one too), blanks around the
    // delimiter are skipped, a field that starts with a double quote is a quoted string (a
    // doubled quote inside is one quote), and a delimiter ending the text adds an empty field.
    static QStringList CamposDelimitados(const QString &texto,
                                         QChar delimitador = QLatin1Char('|'));
    // "yyyy-mm-dd…" as a date; a text shorter than ten characters, a part out of range or a
    // day the month lacks gives day zero (30/12/1899).
    static QDate DataISOParaData(const QString &texto);

private:
    void MontaTela();
    void AbreResumoOfx();
    void MarcaLinhaEscolhida();
    void MarcaTodos(const QString &valor, bool soMarcados);
    QDate DataComparacao() const;
    QString TipoSelecao() const;

    int ofxCod_ = 0;
    double ofxValor_ = 0;
    bool todosMarcados_ = false;
    bool emLote_ = false;
};

extern QPointer<TFormExtOFX> FormExtOFX;
