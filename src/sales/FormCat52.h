#pragma once

#include "platform/ui/Form.h"

#include <QDate>
#include <QPointer>
#include <QString>

class TBitBtn;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;

// "Salvar Arquivo CAT-52": the fiscal printer's memory tape of a period downloaded into the
// workstation's temporary folder ("download.mfd") and turned by the printer's library into one
// CAT-52 file per day, each copied into the chosen folder under the name the library gave it (an
// existing file of that name is replaced). A day the library refuses is reported with its message
// and the next day is tried; a copy that fails is reported with its day. An end date before the
// start date is refused before anything runs. Every printer call goes through
// TrataRetornoBematech. Created, shown modally and released by the counter/wholesale screen.
class TFormCat52 : public TForm
{
    Q_OBJECT
public:
    explicit TFormCat52(QWidget *parent = nullptr);

    TGroupBox *GroupBox1;
    TLabel *Label1;
    TEdit *EditArquivos;
    TBitBtn *bbRCA;
    TGroupBox *GroupBox2;
    TDateTimePicker *dtpDataIni;
    TLabel *Label2;
    TDateTimePicker *dtpDataFim;
    TBitBtn *bbCancel;
    TBitBtn *BitBtn7;

    void FormShow(QObject *sender);
    void bbRCAClick(QObject *sender);
    void bbCancelClick(QObject *sender);
    void BitBtn7Click(QObject *sender);

    // The download file: "download.mfd" in the workstation's temporary folder.
    static QString ArquivoDownload();
};
