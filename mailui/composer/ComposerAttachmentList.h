#pragma once
// The composer's attachment list: one item per file, "name (n KB)" with the file's icon,
// no file twice; Del and a double click remove the selected files.
#include <QListWidget>
#include <QStringList>

class ComposerAttachmentList : public QListWidget {
    Q_OBJECT
public:
    enum class Added { Yes, Missing, Duplicate };

    explicit ComposerAttachmentList(QWidget* parent = nullptr);
    // A missing file is ignored; a file already listed gives the alert beep.
    Added AddAttachment(const QString& path);
    void RemoveSelected();
    const QStringList& Paths() const { return m_paths; }
    // "%s (%d KB)" with the file name and size / 1024 + 1.
    static QString ItemText(const QString& path);

signals:
    void CountChanged(int count);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Refill();

    QStringList m_paths;
};
