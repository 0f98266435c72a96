# The tests that need root: they act as another user, work on files of other owners or make a
# character device with mknod. Without root they skip, or leave out their root cases, and say
# so. A test that needs root joins this list.
set(root_tests
  SingleInstance.ANameHeldBySomeoneElseCountsAsNoInstance
  FileDoor.APrivateFolderIsMadeInTheRuntimeFolderOnlyWhereThatIsPrivate
  TextFile.EveryWriterWritesWhatThisUserMayWriteAndKeepsItsOwnerGroupAndMode
  TextFile.AFileWrittenInPlaceKeepsItsOldTextUnlessTheNewOneIsWhole
  TextFile.AFullDiskFailsEveryWriterAndLeavesTheOldTextWhole
  TextFile.NoWriterFollowsAnotherUsersLinkInASharedFolder
  TextFile.ASaveRemovesWhatKilledSavesOfTheSameFileLeft
  TextFile.EveryWriterRefusesWhatIsNotARegularFileWithoutOpeningIt
  IoVxi11Rpcgen.AnotherUserStartsAfterRootsInstrumentEnded
  SequenceFiles.AnotherUserSavesWhatThatUserMayWrite
  SequenceFiles.ASaveOverWhatIsNotARegularFileIsRefusedAndLeftAlone
  ModuleFolder.ALibraryBesideAModuleIsCheckedAsTheModuleIs
  ModuleFolder.ALibraryBesideAModuleIsCheckedForAnotherUserToo
  SwitchLayer.TheWorkFileIsWrittenInPlaceWhereOnlyItIsWritableAndNeverReplacesAFifo
  DataFile.ReadOnlyFolderWritesAWritableFileAndLeavesAProtectedOneWhole
  ReportExportTest.TheExportWritesOnlyWhatTheOperatorMayWriteAndKeepsWhatItIs)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  # Read by CTest: the label.
  set_tests_properties(${root_tests} PROPERTIES LABELS root)
  return()
endif()

# Run as a script (cmake -DTEST_FOLDER=<build>/tests -P): every listed name must be a test
# that GoogleTest discovery registered under TEST_FOLDER.
file(GLOB_RECURSE registrations "${TEST_FOLDER}/*_tests.cmake")
set(registered "")
foreach(file IN LISTS registrations)
  file(STRINGS "${file}" lines REGEX "^add_test\\(")
  string(APPEND registered "${lines}")
endforeach()
set(missing "")
foreach(name IN LISTS root_tests)
  string(FIND "${registered}" "add_test([=[${name}]=]" at)
  if(at EQUAL -1)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " names)
  message(FATAL_ERROR "tests/root/root_tests.cmake names tests that do not exist (renamed or removed?):\n  ${names}")
endif()
