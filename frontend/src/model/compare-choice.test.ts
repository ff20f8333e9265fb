import { describe, expect, it } from 'vitest'
import type { ListedSnapshot } from './snapshot-list'
import { compareChoice } from './compare-choice'

const snapshot = (key: number, root?: string): ListedSnapshot => ({
  drive_letter: 'h',
  stem: `h_${key}_100`,
  date_time: '2026-12-01 10:00:00',
  date_sort_key: key,
  size: 100,
  ...(root === undefined ? {} : { root }),
})
const home = snapshot(1, '/home/ann/')
const projects = snapshot(2, '/home/ann/projects')
const old = snapshot(3)

describe('compareChoice', () => {
  // For a disk: older snapshots, saved without their root, were all of whole disks.
  it.each([
    ['nothing selected', [home, projects], '', '/home/ann/', { allowed: false }],
    ['a snapshot of the target', [home, projects], 'h_1_100', '/home/ann/', { allowed: true }],
    ['an old snapshot without its root', [home, old], 'h_3_100', '/home/ann/', { allowed: true }],
    ['a snapshot while no target is chosen', [home], 'h_1_100', '', { allowed: true }],
    [
      'a snapshot of another root, with one that fits',
      [home, projects],
      'h_2_100',
      '/home/ann/',
      { allowed: false, reason: 'The selected snapshot is of /home/ann/projects, not of /home/ann/. 1 snapshot of /home/ann/ is listed.' },
    ],
    [
      'a snapshot of another root, with none that fits',
      [projects],
      'h_2_100',
      '/srv',
      { allowed: false, reason: 'The selected snapshot is of /home/ann/projects, not of /srv. No saved snapshot of /srv yet.' },
    ],
    ['nothing selected and none fits', [home, projects], '', '/srv', { allowed: false, reason: 'No saved snapshot of /srv to compare with.' }],
    // An old file might be of the target: no reason is claimed.
    ['nothing selected, an old file listed', [projects, old], '', '/srv', { allowed: false }],
    ['a stem no longer listed', [home], 'h_9_100', '/home/ann/', { allowed: false }],
  ])('%s', (_, snapshots, stem, target, choice) => {
    expect(compareChoice(snapshots, stem, target, true)).toEqual(choice)
  })

  // For a folder: a snapshot without its root cannot be of it.
  it.each([
    ['an old snapshot without its root', [projects, old], 'h_3_100', '/srv', { allowed: false, reason: 'The selected snapshot does not say which folder it is of.' }],
    ['nothing selected, only old files besides', [projects, old], '', '/srv', { allowed: false, reason: 'No saved snapshot of /srv to compare with.' }],
    ['a snapshot of the folder', [projects, old], 'h_2_100', '/home/ann/projects', { allowed: true }],
  ])('for a folder, %s', (_, snapshots, stem, target, choice) => {
    expect(compareChoice(snapshots, stem, target, false)).toEqual(choice)
  })
})
