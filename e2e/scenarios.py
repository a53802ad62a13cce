"""The cases of the end-to-end suite (run-e2e): what the user starts, with
which settings file and which component behaviour, and what must follow:
the message boxes, in order, and the components' log without its
reference-count and class-object lines.

The log names objects by type and a serial number in order of creation
(RedRat2Connections#1, RedRat2Port#2, ...); "box TITLE TEXT" is written
by the suite's box reader when the box appears, so it shows which objects
were already released before the message and which only after it.
"{short:PATH}" in a box or call stands for the short form of the Windows
path PATH, as the prefix's drive gives it.

A case may also run the program where no one can see a box (`unseen`: a
window station that is not visible), leave its box for the program to
close (`click`), bound how long the run takes, and name the event log
entries and the log files' lines that must follow.
"""

import os
from dataclasses import dataclass, field

USAGE = 'Usage: Zapline ButtonsToSend'
ZAPLINE_INI = r'C:\Zapline\Zapline.ini'
SIGNALS_PATH = r'C:\ProgramData\Zapline\Signals.xml'
# The test components' signal database format: DEVICE: SIGNAL per line.
SIGNALS = '# Signals of the example RedRat3 settings\n' + ''.join(
    f'SetTopBox: {name}\n'
    for name in ['Power', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                 'CH UP', 'CH DOWN'])
# Deep, with blanks, and still inside the 260 bytes of a Windows path.
DEEP_FOLDER = r'C:\Users\Public\Zapline' + ''.join(
    rf'\Level {i} of a deep folder' for i in range(1, 9))
# Folder names the prefix's ANSI code page (1252) cannot spell, and one
# it can.
FOREIGN_FOLDER = r'C:\Иван-tools'
WESTERN_FOLDER = r'C:\Café-tools'


def quote(text):
    """A text as the components' log writes it."""
    out = '"'
    for c in text:
        if c == '"':
            out += '\\"'
        elif c == '\n':
            out += '\\n'
        elif c == '\t':
            out += '\\t'
        elif ord(c) < 0x20 or ord(c) == 0x7f:
            out += f'\\x{ord(c):02x}'
        else:
            out += c
    return out + '"'


def box(text, title='Zapline'):
    return f'box {quote(title)} {quote(text)}'


def created(name, interface):
    """A component object made as the program makes every one: created for
    IUnknown, put into its running state (our objects are not runnable
    unless the scenario says so), then asked for its interface."""
    return [f'new {name}',
            f'{name} QueryInterface IRunnableObject -> 80004002',
            f'{name} QueryInterface {interface} -> 0']


def error_info_asked(name, interface, supported=True):
    """The program asking the failing object for its error information."""
    return [f'{name} QueryInterface ISupportErrorInfo -> 0',
            f'{name} InterfaceSupportsErrorInfo {interface} -> '
            + ('0' if supported else '1')]


def described(info, description):
    return f'{info} GetDescription -> 0 {quote(description)}'


def redrat2_definition(button):
    """The definitions of the example RedRat2 settings file."""
    return f'(signal definition of button {button})'


def sent2(port, button):
    return f'{port} SendSignal {quote(redrat2_definition(button))} -> 0'


def sent3(device, signal):
    return f'{device} SendSignal "SetTopBox" {quote(signal)} -> 0'


def not_found(button, ini=ZAPLINE_INI):
    return f'Failed to find the button definition {button} in the ini file "{ini}"'


def first_port(count=1):
    """RedRat2 connections created; they report `count` ports, the first
    of which has the configured number 1."""
    return [*created('RedRat2Connections#1', 'IRedRat2Connections'),
            f'RedRat2Connections#1 GetCount -> 0 {count}',
            'RedRat2Connections#1 GetItem 0 -> 0 RedRat2Port#2',
            'RedRat2Port#2 GetPortNumber -> 0 1']


def redrat3_ready(signals=len(SIGNALS.splitlines()) - 1):
    """The example RedRat3 settings: device found, database loaded and
    attached."""
    return [*created('RedRat3Connections#1', 'IRedRat3Connections'),
            'RedRat3Connections#1 GetDevice "RedRat3-1" -> 0 RedRat3Device#2',
            *created('SignalDatabase#3', 'ISignalDatabase'),
            f'SignalDatabase#3 LoadFile {quote(SIGNALS_PATH)} -> 0 {signals} signals',
            'RedRat3Device#2 SetSignalDatabase SignalDatabase#3 -> 0']


def with_general(ini, *lines):
    """The settings `ini` with `lines` added at the top of [General]."""
    head, marker, rest = ini.partition('[General]\n')
    assert marker, 'no [General] section'
    return head + marker + ''.join(line + '\n' for line in lines) + rest


def unwritable(text, path):
    """A message as shown when the log file cannot be written."""
    return f'{text} This message could not be added to the log file "{path}".'


@dataclass
class Case:
    name: str
    command: str  # the command line; {exe} is the program's full path
    ini: str = None  # the program's settings file; None: no file
    components: str = ''  # the test components' scenario
    boxes: list = field(default_factory=list)  # (title, text), in order
    calls: list = field(default_factory=list)
    program: str = r'C:\Zapline\Zapline.exe'
    cwd: str = None  # the current directory; None: the program's folder
    files: dict = field(default_factory=dict)  # Windows path -> text
    # Objects still alive when the DLL goes, that are not the program's.
    leaks: list = field(default_factory=list)
    unseen: bool = False  # in a window station that is not visible
    click: bool = True  # whether the user presses OK in each box
    # (shortest, longest) seconds from the start to the end of the run.
    took: tuple = None
    # The texts the program writes to the event log (source Zapline,
    # error events), in order.
    events: list = field(default_factory=list)
    # Windows path -> the lines "TITLE: TEXT" it holds after the run, each
    # after a date and time; None: the file must not be there.
    log_files: dict = field(default_factory=dict)

    def command_line(self):
        return self.command.replace('{exe}', self.program)

    def registered(self):
        for line in self.components.splitlines():
            words = line.split()
            if words and words[0] == 'register':
                return frozenset(words[1:])
        return None


def cases(source_dir):
    def example(family):
        path = os.path.join(source_dir, 'examples', 'windows', family,
                            'Zapline.ini')
        with open(path, encoding='utf-8') as f:
            return f.read()

    redrat2 = example('redrat2')
    redrat3 = example('redrat3')
    signals = {SIGNALS_PATH: SIGNALS}

    return [
        Case('usage-no-argument', '{exe}', ini=redrat2,
             boxes=[('Zapline', USAGE)], calls=[box(USAGE)]),
        Case('usage-switches-only', '{exe} /x -y', ini=redrat2,
             boxes=[('Zapline', USAGE)], calls=[box(USAGE)]),

        # The second reported port has the configured number: it is used,
        # the first is released, the third never fetched.
        Case('redrat2-quoted-list', '{exe} "1,0,1,DELAY,2"', ini=redrat2,
             components='ports 3 1 2',
             calls=[*created('RedRat2Connections#1', 'IRedRat2Connections'),
                    'RedRat2Connections#1 GetCount -> 0 3',
                    'RedRat2Connections#1 GetItem 0 -> 0 RedRat2Port#2',
                    'RedRat2Port#2 GetPortNumber -> 0 3',
                    'RedRat2Connections#1 GetItem 1 -> 0 RedRat2Port#3',
                    'delete RedRat2Port#2',
                    'RedRat2Port#3 GetPortNumber -> 0 1',
                    sent2('RedRat2Port#3', '1'), sent2('RedRat2Port#3', '0'),
                    sent2('RedRat2Port#3', '1'), sent2('RedRat2Port#3', '2'),
                    'delete RedRat2Port#3', 'delete RedRat2Connections#1']),
        # Unquoted, the blanks make three arguments: only "1," is the list.
        Case('redrat2-unquoted-list-with-blanks', '{exe} 1, 0, 1', ini=redrat2,
             components='ports 1',
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        Case('redrat2-missing-definition', '{exe} 1,Mute,2', ini=redrat2,
             components='ports 1',
             boxes=[('Zapline', not_found('Mute'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    box(not_found('Mute')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        # Quoted blanks: one empty button name, looked up like any other.
        Case('redrat2-blank-list', '{exe} "   "', ini=redrat2,
             components='ports 1',
             boxes=[('Zapline', not_found(''))],
             calls=[*first_port(), box(not_found('')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),

        # A renamed copy reads its own settings file, and its boxes carry
        # its own name; no reported port matches, so the port object gives
        # the port.
        Case('renamed-program-port-object', '{exe} 5,9',
             program=r'C:\Tools\Tuner.exe',
             ini='[General]\nPort=4\n[Buttons]\n5=five on port 4\n',
             files={r'C:\Tools\Zapline.ini':
                    '[General]\nPort=2\n[Buttons]\n5=wrong file\n9=wrong file\n'},
             components='ports 2 3',
             boxes=[('Tuner', not_found('9', r'C:\Tools\Tuner.ini'))],
             calls=[*created('RedRat2Connections#1', 'IRedRat2Connections'),
                    'RedRat2Connections#1 GetCount -> 0 2',
                    'RedRat2Connections#1 GetItem 0 -> 0 RedRat2Port#2',
                    'RedRat2Port#2 GetPortNumber -> 0 2',
                    'RedRat2Connections#1 GetItem 1 -> 0 RedRat2Port#3',
                    'delete RedRat2Port#2',
                    'RedRat2Port#3 GetPortNumber -> 0 3',
                    *created('RedRat2PortObject#4', 'IRedRat2PortFactory'),
                    'RedRat2PortObject#4 GetPortByNumber 4 -1 -> 0 RedRat2Port#5',
                    'delete RedRat2Port#3', 'delete RedRat2PortObject#4',
                    'RedRat2Port#5 SendSignal "five on port 4" -> 0',
                    box(not_found('9', r'C:\Tools\Tuner.ini'), 'Tuner'),
                    'delete RedRat2Port#5', 'delete RedRat2Connections#1']),
        # Started from another folder that has a settings file of its own.
        Case('current-directory-elsewhere', '{exe} 2,Mute', ini=redrat2,
             cwd=r'C:\Elsewhere',
             files={r'C:\Elsewhere\Zapline.ini':
                    '[General]\nRedRat3Name=RedRat3-1\n[Buttons]\nMute=wrong file\n'},
             components='ports 1',
             boxes=[('Zapline', not_found('Mute'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '2'),
                    box(not_found('Mute')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        Case('deep-folder', '"{exe}" 1,Mute',
             program=DEEP_FOLDER + r'\Zapline.exe', ini=redrat2,
             components='ports 1',
             boxes=[('Zapline', not_found('Mute', DEEP_FOLDER + r'\Zapline.ini'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    box(not_found('Mute', DEEP_FOLDER + r'\Zapline.ini')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),

        # A folder beyond the code page: the settings are read through its
        # short name, and the RedRat3 they name is used.
        Case('folder-beyond-code-page', '{exe} Power,1',
             program=FOREIGN_FOLDER + r'\Zapline.exe', ini=redrat3,
             files=signals, components='devices RedRat3-1',
             calls=[*redrat3_ready(), sent3('RedRat3Device#2', 'Power'),
                    sent3('RedRat3Device#2', '1'),
                    'delete SignalDatabase#3', 'delete RedRat3Device#2',
                    'delete RedRat3Connections#1']),
        # The message quotes the short path that was read; the program's
        # own name, not an 8.3 one, stays in the path and the title.
        Case('folder-beyond-code-page-message', '"{exe}" 1,Mute',
             program=FOREIGN_FOLDER + r'\Zapline Tuner.exe', ini=redrat2,
             components='ports 1',
             boxes=[('Zapline Tuner', not_found(
                 'Mute', '{short:' + FOREIGN_FOLDER + r'}\Zapline Tuner.ini'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    box(not_found('Mute', '{short:' + FOREIGN_FOLDER +
                                  r'}\Zapline Tuner.ini'), 'Zapline Tuner'),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        # A folder the code page spells keeps its long name.
        Case('folder-in-code-page', '{exe} 1,Mute',
             program=WESTERN_FOLDER + r'\Zapline.exe', ini=redrat2,
             components='ports 1',
             boxes=[('Zapline',
                     not_found('Mute', WESTERN_FOLDER + r'\Zapline.ini'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    box(not_found('Mute', WESTERN_FOLDER + r'\Zapline.ini')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),

        # Components not installed: the class is not registered.
        Case('redrat2-unregistered', '{exe} 1', ini=redrat2,
             components='register',
             boxes=[('Zapline', 'Failed to create RedRat2 Connections COM '
                     'object, Error:80040154')],
             calls=[box('Failed to create RedRat2 Connections COM object, '
                        'Error:80040154')]),
        Case('redrat2-port-object-unregistered', '{exe} 1', ini=redrat2,
             components='register RedRat2Connections RedRat3Connections SignalDatabase',
             boxes=[('Zapline', 'Failed to create RedRat2 port COM object, '
                     'Error:80040154')],
             calls=[*created('RedRat2Connections#1', 'IRedRat2Connections'),
                    'RedRat2Connections#1 GetCount -> 0 0',
                    box('Failed to create RedRat2 port COM object, Error:80040154'),
                    'delete RedRat2Connections#1']),
        # The object cannot be put into its running state.
        Case('redrat2-not-running', '{exe} 1', ini=redrat2,
             components='run RedRat2Connections 80080005',
             boxes=[('Zapline', 'Failed to create RedRat2 Connections COM '
                     'object, Error:80080005')],
             calls=['new RedRat2Connections#1',
                    'RedRat2Connections#1 QueryInterface IRunnableObject -> 0',
                    'RedRat2Connections#1 Run -> 80080005',
                    'delete RedRat2Connections#1',
                    box('Failed to create RedRat2 Connections COM object, '
                        'Error:80080005')]),
        Case('redrat2-call-fails', '{exe} 1,0,7', ini=redrat2,
             components='ports 1\n'
                        'fail RedRat2Port.SendSignal 2 80004005 The RedRat2 did not answer',
             boxes=[('Zapline', 'RedRat2 COM Exception, Error:80004005, '
                     'The RedRat2 did not answer')],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    'RedRat2Port#2 SendSignal '
                    f'{quote(redrat2_definition("0"))} -> 80004005 ErrorInfo#3',
                    *error_info_asked('RedRat2Port#2', 'IRedRat2Port'),
                    'delete RedRat2Port#2',
                    described('ErrorInfo#3', 'The RedRat2 did not answer'),
                    box('RedRat2 COM Exception, Error:80004005, '
                        'The RedRat2 did not answer'),
                    'delete ErrorInfo#3', 'delete RedRat2Connections#1']),
        # The object keeps no error information for the interface: the
        # description stays empty although the thread has some.
        Case('redrat2-call-fails-without-error-info', '{exe} 1', ini=redrat2,
             components='ports 1\nnoinfo RedRat2Port\n'
                        'fail RedRat2Port.GetPortNumber 1 80004005 The port is busy',
             boxes=[('Zapline', 'RedRat2 COM Exception, Error:80004005, ')],
             calls=[*created('RedRat2Connections#1', 'IRedRat2Connections'),
                    'RedRat2Connections#1 GetCount -> 0 1',
                    'RedRat2Connections#1 GetItem 0 -> 0 RedRat2Port#2',
                    'RedRat2Port#2 GetPortNumber -> 80004005 ErrorInfo#3',
                    *error_info_asked('RedRat2Port#2', 'IRedRat2Port',
                                      supported=False),
                    'delete RedRat2Port#2',
                    box('RedRat2 COM Exception, Error:80004005, '),
                    'delete RedRat2Connections#1'],
             # Held by the thread's error information, never the program's.
             leaks=['ErrorInfo#3 refs=1']),
        # The port object answers with no port: the send goes through a
        # null port.
        Case('redrat2-no-port', '{exe} DELAY,1', ini=redrat2,
             components='null RedRat2PortObject.GetPortByNumber',
             boxes=[('Zapline', 'RedRat2 COM Exception, Error:80004003, ')],
             calls=[*created('RedRat2Connections#1', 'IRedRat2Connections'),
                    'RedRat2Connections#1 GetCount -> 0 0',
                    *created('RedRat2PortObject#2', 'IRedRat2PortFactory'),
                    'RedRat2PortObject#2 GetPortByNumber 1 -1 -> 0 null',
                    'delete RedRat2PortObject#2',
                    box('RedRat2 COM Exception, Error:80004003, '),
                    'delete RedRat2Connections#1']),

        Case('redrat3-list', '{exe} "Power, 1, DELAY, 0, CH UP"', ini=redrat3,
             files=signals, components='devices RedRat3-1',
             calls=[*redrat3_ready(),
                    sent3('RedRat3Device#2', 'Power'), sent3('RedRat3Device#2', '1'),
                    sent3('RedRat3Device#2', '0'), sent3('RedRat3Device#2', 'CH UP'),
                    'delete SignalDatabase#3', 'delete RedRat3Device#2',
                    'delete RedRat3Connections#1']),
        # A signal the database does not have: the device's own description.
        Case('redrat3-call-fails', '{exe} Power,Mute,1', ini=redrat3,
             files=signals, components='devices RedRat3-1',
             boxes=[('Zapline', 'RedRat3 COM Exception, Error:80070057, The '
                     'signal database has no signal "Mute" for the device '
                     '"SetTopBox"')],
             calls=[*redrat3_ready(), sent3('RedRat3Device#2', 'Power'),
                    'RedRat3Device#2 SendSignal "SetTopBox" "Mute" -> 80070057 '
                    'ErrorInfo#4',
                    *error_info_asked('RedRat3Device#2', 'IRedRat3Device'),
                    'delete SignalDatabase#3', 'delete RedRat3Device#2',
                    described('ErrorInfo#4', 'The signal database has no signal '
                              '"Mute" for the device "SetTopBox"'),
                    box('RedRat3 COM Exception, Error:80070057, The signal '
                        'database has no signal "Mute" for the device '
                        '"SetTopBox"'),
                    'delete ErrorInfo#4', 'delete RedRat3Connections#1']),
        # A RedRat3 that is not there is reported before any setting is
        # read: the missing SignalDatabase is not mentioned.
        Case('redrat3-unknown-device', '{exe} Power',
             ini='[General]\nRedRat3Name=Bedroom\nDeviceName=SetTopBox\n',
             components='devices RedRat3-1',
             boxes=[('Zapline', 'RedRat3 COM Exception, Error:80070057, No '
                     'RedRat3 called "Bedroom" is connected')],
             calls=[*created('RedRat3Connections#1', 'IRedRat3Connections'),
                    'RedRat3Connections#1 GetDevice "Bedroom" -> 80070057 ErrorInfo#2',
                    *error_info_asked('RedRat3Connections#1', 'IRedRat3Connections'),
                    described('ErrorInfo#2', 'No RedRat3 called "Bedroom" is connected'),
                    box('RedRat3 COM Exception, Error:80070057, No RedRat3 '
                        'called "Bedroom" is connected'),
                    'delete ErrorInfo#2', 'delete RedRat3Connections#1']),
        Case('redrat3-no-signal-database-setting', '{exe} Power',
             ini='[General]\nRedRat3Name=RedRat3-1\nDeviceName=SetTopBox\n',
             components='devices RedRat3-1',
             boxes=[('Zapline', 'Please specify a "SignalDatabase" value in '
                     f'the ini file "{ZAPLINE_INI}"')],
             calls=[*created('RedRat3Connections#1', 'IRedRat3Connections'),
                    'RedRat3Connections#1 GetDevice "RedRat3-1" -> 0 RedRat3Device#2',
                    box('Please specify a "SignalDatabase" value in the ini '
                        f'file "{ZAPLINE_INI}"'),
                    'delete RedRat3Device#2', 'delete RedRat3Connections#1']),
        Case('redrat3-no-device-name-setting', '{exe} Power',
             ini='[General]\nRedRat3Name=RedRat3-1\n'
                 f'SignalDatabase={SIGNALS_PATH}\n',
             files=signals, components='devices RedRat3-1',
             boxes=[('Zapline', 'Please specify a "DeviceName" value in '
                     f'the ini file "{ZAPLINE_INI}"')],
             calls=[*created('RedRat3Connections#1', 'IRedRat3Connections'),
                    'RedRat3Connections#1 GetDevice "RedRat3-1" -> 0 RedRat3Device#2',
                    box('Please specify a "DeviceName" value in the ini '
                        f'file "{ZAPLINE_INI}"'),
                    'delete RedRat3Device#2', 'delete RedRat3Connections#1']),
        # The database file is not where the settings say.
        Case('redrat3-signal-database-missing', '{exe} Power', ini=redrat3,
             files={SIGNALS_PATH.replace('Signals', 'Other'): SIGNALS},
             components='devices RedRat3-1',
             boxes=[('Zapline', 'RedRat3 COM Exception, Error:80070002, Cannot '
                     f'open the signal database file "{SIGNALS_PATH}"')],
             calls=[*created('RedRat3Connections#1', 'IRedRat3Connections'),
                    'RedRat3Connections#1 GetDevice "RedRat3-1" -> 0 RedRat3Device#2',
                    *created('SignalDatabase#3', 'ISignalDatabase'),
                    f'SignalDatabase#3 LoadFile {quote(SIGNALS_PATH)} -> 80070002 '
                    'ErrorInfo#4',
                    *error_info_asked('SignalDatabase#3', 'ISignalDatabase'),
                    'delete SignalDatabase#3', 'delete RedRat3Device#2',
                    described('ErrorInfo#4', 'Cannot open the signal database '
                              f'file "{SIGNALS_PATH}"'),
                    box('RedRat3 COM Exception, Error:80070002, Cannot open the '
                        f'signal database file "{SIGNALS_PATH}"'),
                    'delete ErrorInfo#4', 'delete RedRat3Connections#1']),
        # No device for the name: the database is still made and loaded,
        # then attaching it goes through a null device.
        Case('redrat3-no-device', '{exe} Power', ini=redrat3, files=signals,
             components='null RedRat3Connections.GetDevice',
             boxes=[('Zapline', 'RedRat3 COM Exception, Error:80004003, ')],
             calls=[*created('RedRat3Connections#1', 'IRedRat3Connections'),
                    'RedRat3Connections#1 GetDevice "RedRat3-1" -> 0 null',
                    *created('SignalDatabase#2', 'ISignalDatabase'),
                    f'SignalDatabase#2 LoadFile {quote(SIGNALS_PATH)} -> 0 '
                    f'{len(SIGNALS.splitlines()) - 1} signals',
                    'delete SignalDatabase#2',
                    box('RedRat3 COM Exception, Error:80004003, '),
                    'delete RedRat3Connections#1']),

        # Nobody can see a box: the message goes to the event log and to
        # the log file, and the run ends at once.
        Case('unseen-station-failure', '{exe} 1,Mute',
             ini=with_general(redrat2, 'LogFile=zapline.log'),
             components='ports 1', unseen=True, took=(0, 30),
             events=[not_found('Mute')],
             log_files={r'C:\Zapline\zapline.log':
                        ['Zapline: ' + not_found('Mute')]},
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        Case('unseen-station-usage', '{exe}', ini=redrat2, unseen=True,
             took=(0, 30), events=[USAGE]),
        Case('unseen-station-good-run', '{exe} 1,DELAY,2',
             ini=with_general(redrat2, 'LogFile=zapline.log'),
             components='ports 1', unseen=True,
             log_files={r'C:\Zapline\zapline.log': None},
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    sent2('RedRat2Port#2', '2'),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        # Nobody presses OK: the box closes by itself after a second.
        Case('message-timeout', '{exe} 1,Mute',
             ini=with_general(redrat2, 'MessageTimeout=1'),
             components='ports 1', click=False, took=(0.9, 15),
             boxes=[('Zapline', not_found('Mute'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    box(not_found('Mute')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        # One line per failed run, beside the settings file of the copy
        # that failed, signed with its name; none for a good run.
        Case('log-file-failed-run', '{exe} 5,9',
             program=r'C:\Tools\Tuner.exe',
             ini='[General]\nPort=1\nLogFile=Logs\\tuner.log\n'
                 '[Buttons]\n5=five\n',
             files={r'C:\Tools\Logs\tuner.log': '2026-01-02 03:04:05 Tuner: '
                    'an earlier failure\n'},
             components='ports 1',
             boxes=[('Tuner', not_found('9', r'C:\Tools\Tuner.ini'))],
             log_files={r'C:\Tools\Logs\tuner.log': [
                 'Tuner: an earlier failure',
                 'Tuner: ' + not_found('9', r'C:\Tools\Tuner.ini')]},
             calls=[*first_port(), 'RedRat2Port#2 SendSignal "five" -> 0',
                    box(not_found('9', r'C:\Tools\Tuner.ini'), 'Tuner'),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        Case('log-file-good-run', '{exe} 1,0',
             ini=with_general(redrat2, r'LogFile=C:\Logs\zapline.log'),
             files={r'C:\Logs\placeholder.txt': ''},
             components='ports 1',
             log_files={r'C:\Logs\zapline.log': None},
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    sent2('RedRat2Port#2', '0'),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),
        # A log that cannot be written: the run as without one, and the
        # box says so.
        Case('log-file-unwritable', '{exe} 1,Mute',
             ini=with_general(redrat2, r'LogFile=C:\No such folder\zapline.log'),
             components='ports 1',
             boxes=[('Zapline', unwritable(not_found('Mute'),
                                           r'C:\No such folder\zapline.log'))],
             calls=[*first_port(), sent2('RedRat2Port#2', '1'),
                    box(unwritable(not_found('Mute'),
                                   r'C:\No such folder\zapline.log')),
                    'delete RedRat2Port#2', 'delete RedRat2Connections#1']),

        Case('redrat3-signal-database-unregistered', '{exe} Power', ini=redrat3,
             files=signals,
             components='register RedRat2Connections RedRat2PortObject RedRat3Connections',
             boxes=[('Zapline', 'Failed to create RedRat3 Signal Database COM '
                     'object, Error:80040154')],
             calls=[*created('RedRat3Connections#1', 'IRedRat3Connections'),
                    'RedRat3Connections#1 GetDevice "RedRat3-1" -> 0 RedRat3Device#2',
                    box('Failed to create RedRat3 Signal Database COM object, '
                        'Error:80040154'),
                    'delete RedRat3Device#2', 'delete RedRat3Connections#1']),
    ]
