import { afterEach, describe, expect, it } from 'vitest'
import { exclusionPatterns, scopeDifferenceNote } from './exclusions'
import { ScanScopeStore, scanScopeArguments } from '../stores/scan-scope-store'

describe('exclusionPatterns', () => {
  it.each([
    ['', []],
    ['node_modules', ['node_modules']],
    ['  *.tmp  \r\n\n# caches\n/var/cache/\n', ['*.tmp', '/var/cache/']],
    ['#only a comment', []],
    ['a\\#b\n  # indented comment', ['a\\#b']],
  ])('reads %j as %j', (text, patterns) => {
    expect(exclusionPatterns(text)).toEqual(patterns)
  })
})

describe('scanScopeArguments', () => {
  afterEach(() => ScanScopeStore.setState({ exclusionText: '', oneFileSystem: true }))

  it.each([
    ['', true, {}],
    ['# nothing\n', true, {}],
    ['node_modules\n*.tmp', true, { exclude: ['node_modules', '*.tmp'] }],
    ['', false, { crossFileSystems: true }],
  ])('sends %j, one file system %s, as %j', (text, oneFileSystem, args) => {
    ScanScopeStore.getState().setExclusionText(text)
    ScanScopeStore.getState().setOneFileSystem(oneFileSystem)
    expect(scanScopeArguments()).toEqual(args)
  })

  it('keeps the settings in the page storage', () => {
    ScanScopeStore.getState().setExclusionText('.git/')
    ScanScopeStore.getState().setOneFileSystem(false)
    expect(localStorage.getItem('ovelle-exclusions')).toBe('.git/')
    expect(localStorage.getItem('ovelle-one-file-system')).toBe('false')
  })
})

describe('scopeDifferenceNote', () => {
  it('names what each scan left out', () => {
    expect(
      scopeDifferenceNote({ exclusions: ['node_modules', '*.tmp'], cross_file_systems: false }, { exclusions: [], cross_file_systems: true }),
    ).toBe(
      'The two scans left out different things: this scan left out node_modules, *.tmp; the snapshot\'s scan left out ' +
        'nothing (entering other file systems). What only one of them left out shows as new or deleted.',
    )
  })
})
